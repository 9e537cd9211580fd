#include "batch/obj_stretches.h"

#include <memory>

#include "base/output_writer.h"
#include "mesh/obj_writer.h"

namespace quelmor {

namespace {

// The writer's own buffer holds a whole stretch's text (some 600 KiB of a dense model's), which is
// handed to the sink from it, without a copy; a longer one goes into `text` as the buffer fills.
constexpr std::size_t kWriterRoom = 1 << 20;

ByteSink Appending(std::vector<char>& text) {
  return {.context = &text, .write = [](void* context, const char* data, std::size_t size) {
            auto& into = *static_cast<std::vector<char>*>(context);
            into.insert(into.end(), data, data + size);
            return true;
          }};
}

// Hands the text of stretch `taken`, in `text` and then in the writer's buffer, to the sink once
// every stretch before it is handed over.
void HandOver(ObjStretches& obj, std::size_t taken, const std::vector<char>& text,
              OutputWriter& out) {
  std::unique_lock<std::mutex> held(obj.lock);
  obj.changed.wait(held, [&] { return obj.handed == taken; });
  bool failed = obj.failed;
  // The stretches after it wait for this one: the sink is used by one thread at a time.
  held.unlock();
  const auto hand = [&](const char* data, std::size_t size) {
    if (!failed && size > 0) failed = !obj.sink.write(obj.sink.context, data, size);
  };
  hand(text.data(), text.size());
  hand(out.buffer.get(), out.used);
  out.used = 0;
  held.lock();
  obj.failed = failed;
  ++obj.handed;
  obj.changed.notify_all();
}

}  // namespace

void PlanObjStretches(ObjStretches& obj, const MeshModel& model, ByteSink sink,
                      std::string_view library, std::string_view generator, std::size_t items) {
  obj.model = &model;
  obj.sink = sink;
  obj.library = library;
  obj.generator = generator;
  ObjStretch stretch;
  std::uint64_t first = 1;
  std::size_t held = 0;
  for (std::size_t i = 0; i < model.layers.size(); ++i) {
    const MeshLayer& layer = model.layers[i];
    if (!HasMesh(layer)) continue;
    held += layer.positions.size() + layer.triangles.size() + layer.segments.size();
    first += layer.positions.size();
    if (held >= items) {
      stretch.end = i + 1;
      obj.stretches.push_back(stretch);
      stretch = {.begin = i + 1, .first = first};
      held = 0;
    }
  }
  if (held > 0 || obj.stretches.empty()) {
    stretch.end = model.layers.size();
    obj.stretches.push_back(stretch);
  }
}

void WriteObjStretches(ObjStretches& obj) {
  std::vector<char> text;
  OutputWriter out{.sink = Appending(text),
                   .capacity = kWriterRoom,
                   .buffer = std::make_unique<char[]>(kWriterRoom)};
  std::vector<std::uint64_t> index_texts;
  for (;;) {
    const std::size_t taken = obj.next.fetch_add(1);
    if (taken >= obj.stretches.size()) return;
    const ObjStretch& stretch = obj.stretches[taken];
    text.clear();
    if (taken == 0) WriteObjHead(out, obj.library, obj.generator);
    WriteObjLayers(out, *obj.model, stretch.begin, stretch.end, stretch.first, index_texts);
    HandOver(obj, taken, text, out);
  }
}

}  // namespace quelmor
