#include "batch/entity_thread.h"

#include <cstring>

namespace quelmor {

namespace {

// Four batches of 16,384 points (192 KiB) and 4,096 entities (64 KiB): one being filled, one
// being read, two queued. Each handing over wakes the other thread; a batch this large costs
// that a few hundred times for a 16 MiB model, and stays in the processor's second-level cache.
constexpr std::size_t kBatches = 4;
constexpr std::size_t kBatchPoints = 16384;
constexpr std::size_t kBatchEntities = 4096;

EntityBatch EmptyBatch() {
  return {.entities = std::make_unique<QueuedEntity[]>(kBatchEntities),
          .points = std::make_unique<EntityPoint[]>(kBatchPoints)};
}

void Gather(EntityThread& queue) {
  std::unique_lock<std::mutex> held(queue.lock);
  for (;;) {
    queue.changed.wait(held, [&] { return !queue.full.empty() || queue.ending; });
    if (queue.full.empty()) return;
    EntityBatch batch = std::move(queue.full.front());
    queue.full.pop_front();
    held.unlock();
    const EntityPoint* points = batch.points.get();
    // Copied once a batch: read through `queue` at every entity, it shares a cache line with
    // the batch that the conversion fills, which then went back and forth between the two
    // cores at every entity (the queuing took a seventh of the conversion's time).
    const EntityObserver target = queue.target;
    for (std::size_t i = 0; i < batch.entityCount; ++i) {
      const QueuedEntity& entity = batch.entities[i];
      target.entity(target.context, entity.kind, entity.layer, points, entity.count);
      points += entity.count;
    }
    batch.entityCount = 0;
    batch.pointCount = 0;
    held.lock();
    queue.free.push_back(std::move(batch));
    queue.changed.notify_all();
  }
}

// Out of line: once a few thousand entities, and the queuing's registers stay few.
[[gnu::noinline]] void HandOver(EntityThread& queue) {
  std::unique_lock<std::mutex> held(queue.lock);
  queue.full.push_back(std::move(queue.filling));
  queue.changed.notify_all();
  queue.changed.wait(held, [&] { return !queue.free.empty(); });
  queue.filling = std::move(queue.free.back());
  queue.free.pop_back();
}

void Queue(void* context, EntityKind kind, std::int64_t layer, const EntityPoint* points,
           std::size_t count) {
  auto& queue = *static_cast<EntityThread*>(context);
  if (queue.also.entity != nullptr) {
    queue.also.entity(queue.also.context, kind, layer, points, count);
  }
  EntityBatch& batch = queue.filling;
  batch.entities[batch.entityCount++] = {
      .layer = layer, .count = static_cast<std::uint32_t>(count), .kind = kind};
  EntityPoint* into = batch.points.get() + batch.pointCount;
  // A face's four points and a line's two, the most of all entities, copied in a few wide moves
  // of a known length; a loop of a polyline's points otherwise.
  if (count == 4) {
    std::memcpy(into, points, 4 * sizeof(EntityPoint));
  } else if (count == 2) {
    std::memcpy(into, points, 2 * sizeof(EntityPoint));
  } else {
    for (std::size_t i = 0; i < count; ++i) into[i] = points[i];
  }
  batch.pointCount += count;
  // Handed over while the next entity, of at most a polyline's points, still fits its room.
  if (batch.pointCount > kBatchPoints - kMostPolylineVertices ||
      batch.entityCount == kBatchEntities) {
    HandOver(queue);
  }
}

}  // namespace

EntityObserver StartEntityThread(EntityThread& queue, EntityObserver target, EntityObserver also) {
  queue.target = target;
  queue.also = also;
  queue.filling = EmptyBatch();
  for (std::size_t i = 1; i < kBatches; ++i) queue.free.push_back(EmptyBatch());
  queue.thread = std::thread(Gather, std::ref(queue));
  return {.context = &queue, .entity = Queue};
}

void FinishEntityThread(EntityThread& queue) {
  if (!queue.thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> held(queue.lock);
    queue.full.push_back(std::move(queue.filling));
    queue.ending = true;
    queue.changed.notify_all();
  }
  queue.thread.join();
}

}  // namespace quelmor
