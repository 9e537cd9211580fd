// Writes a large model's OBJ with its work shared between threads: its layers are cut into
// stretches of about the same text, each of which depends only on its layers and the count of
// positions before it. Each thread takes the next stretch not yet taken, formats it into text of
// its own, and hands that to the file once the stretches before it have been handed over, so the
// file's bytes are those of one writer's, whichever thread wrote what. A thread holds at most
// one stretch's text (some hundreds of KiB) at a time.
#ifndef QUELMOR_BATCH_OBJ_STRETCHES_H_
#define QUELMOR_BATCH_OBJ_STRETCHES_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/byte_io.h"
#include "mesh/mesh_model.h"

namespace quelmor {

// The positions and indices of a stretch's layers: some 600 KiB of a dense model's text.
inline constexpr std::size_t kStretchItems = 65536;

struct ObjStretch {
  std::size_t begin = 0;  // its layers
  std::size_t end = 0;
  std::uint64_t first = 1;  // the index of its first position in the whole file
};

struct ObjStretches {
  const MeshModel* model = nullptr;
  ByteSink sink{};
  std::string_view library;
  std::string_view generator;
  std::vector<ObjStretch> stretches;
  std::atomic<std::size_t> next{0};  // the first stretch not taken
  std::mutex lock;
  std::condition_variable changed;
  std::size_t handed = 0;  // the stretches handed to the sink, under the lock
  bool failed = false;     // a write failed, under the lock
};

// Cuts the model's layers into stretches of about `items` positions and indices each (at least
// one layer each; one stretch for a model without layers, for the head).
void PlanObjStretches(ObjStretches& obj, const MeshModel& model, ByteSink sink,
                      std::string_view library, std::string_view generator,
                      std::size_t items = kStretchItems);

// Writes stretches until none is left to take; any number of threads may call it at once, each
// returning when there is no stretch left for it. The OBJ is whole when all have returned and
// `failed` is not set.
void WriteObjStretches(ObjStretches& obj);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_OBJ_STRETCHES_H_
