#include "batch/file_stretches.h"

#include <algorithm>

namespace quelmor {

namespace {

// The writer's own buffer holds a whole stretch's text (some hundreds of KiB), which is handed
// to the sink from it, without a copy; a longer one goes into `text` as the buffer fills.
constexpr std::size_t kWriterRoom = 1 << 20;

ByteSink Appending(std::vector<char>& text) {
  return {.context = &text, .write = [](void* context, const char* data, std::size_t size) {
            auto& into = *static_cast<std::vector<char>*>(context);
            into.insert(into.end(), data, data + size);
            return true;
          }};
}

// Makes `stretch` into `text` and the writer's buffer, in its turn when it must be, and hands
// the text to its file once every stretch of the file before it is handed over.
void MakeAndHandOver(FileStretches& stretches, const Stretch& stretch, std::vector<char>& text,
                     OutputWriter& out) {
  StretchedFile& file = stretches.files[stretch.file];
  text.clear();
  if (!stretch.inTurn) stretch.make(stretch.job, stretch.index, out, 0);
  std::unique_lock<std::mutex> held(stretches.lock);
  stretches.changed.wait(held, [&] { return file.handed == stretch.place; });
  bool failed = file.failed;
  const std::uint64_t before = file.bytes;
  // The stretches after it wait for this one: the file is this thread's until it is handed on.
  held.unlock();
  if (stretch.inTurn) stretch.make(stretch.job, stretch.index, out, before);
  const std::uint64_t size = text.size() + out.used;
  const auto hand = [&](const char* data, std::size_t length) {
    if (!failed && length > 0) failed = !file.sink.write(file.sink.context, data, length);
  };
  hand(text.data(), text.size());
  hand(out.buffer.get(), out.used);
  out.used = 0;
  held.lock();
  file.failed = failed;
  file.bytes = before + size;
  ++file.handed;
  stretches.changed.notify_all();
}

}  // namespace

std::size_t AddStretchedFile(FileStretches& stretches, ByteSink sink) {
  stretches.files.push_back({.sink = sink});
  return stretches.files.size() - 1;
}

void AddStretch(FileStretches& stretches, std::size_t file, MakeStretch make, const void* job,
                std::size_t index, bool in_turn) {
  stretches.stretches.push_back({.file = file,
                                 .place = stretches.files[file].stretches++,
                                 .make = make,
                                 .job = job,
                                 .index = index,
                                 .inTurn = in_turn});
}

void InterleaveFiles(FileStretches& stretches) {
  // Stretch p of a file of n ends at the share (p + 1) / n of it: compared as whole numbers,
  // (p + 1) * m against (q + 1) * n, which a stable sort keeps in each file's order.
  const auto share_before = [&](const Stretch& a, const Stretch& b) {
    const std::uint64_t of_a = stretches.files[a.file].stretches;
    const std::uint64_t of_b = stretches.files[b.file].stretches;
    return (std::uint64_t{a.place} + 1) * of_b < (std::uint64_t{b.place} + 1) * of_a;
  };
  std::stable_sort(stretches.stretches.begin(), stretches.stretches.end(), share_before);
}

void WriteFileStretches(FileStretches& stretches) {
  std::vector<char> text;
  OutputWriter out{.sink = Appending(text), .capacity = kWriterRoom};
  for (;;) {
    const std::size_t taken = stretches.next.fetch_add(1);
    if (taken >= stretches.stretches.size()) return;
    MakeAndHandOver(stretches, stretches.stretches[taken], text, out);
  }
}

}  // namespace quelmor
