// Hands a conversion's entities to an observer on a thread of its own, so that a large model's
// meshes are gathered (welded, their STL written) while the conversion goes on, as a pipeline
// of two stages does on two cores: the entities go in batches through a bounded queue (a few
// batches of fixed room, one being filled, the others queued or being read), so that memory
// stays the same whatever the model's size. The thread sees every entity in the conversion's
// order, and only after the batch that holds it is handed over.
#ifndef QUELMOR_BATCH_ENTITY_THREAD_H_
#define QUELMOR_BATCH_ENTITY_THREAD_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dxf/dxf_writer.h"

namespace quelmor {

struct QueuedEntity {
  std::int64_t layer = 0;
  std::uint32_t count = 0;  // its points, which follow the ones before in the batch's points
  EntityKind kind = EntityKind::kLine;
};

// Arrays of fixed room rather than vectors: the conversion's thread adds an entity with a few
// stores, not a vector's growth checks and a call to copy its points.
struct EntityBatch {
  std::unique_ptr<QueuedEntity[]> entities;
  std::unique_ptr<EntityPoint[]> points;
  std::size_t entityCount = 0;
  std::size_t pointCount = 0;
};

struct EntityThread {
  EntityObserver target{};  // called on the thread
  // When it has a function, called on the conversion's thread as each entity is queued: the
  // thread's work is the pipeline's longer stage.
  EntityObserver also{};
  EntityBatch filling;  // the conversion's
  std::mutex lock;
  std::condition_variable changed;
  std::vector<EntityBatch> free;  // empty, with their room
  std::deque<EntityBatch> full;   // in the order they were filled
  bool ending = false;
  std::thread thread;
};

// Starts the thread, which hands every entity to `target`; returns the conversion's observer,
// which hands each to `also` first.
EntityObserver StartEntityThread(EntityThread& queue, EntityObserver target,
                                 EntityObserver also = {});

// Hands over the last batch and returns when the target has seen every entity.
void FinishEntityThread(EntityThread& queue);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_ENTITY_THREAD_H_
