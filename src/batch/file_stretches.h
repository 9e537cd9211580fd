// Writes several files with their work shared between threads: each file is cut into stretches
// that depend only on the finished meshes, and on the length of the file before them for one
// made in its turn. Each thread takes the next stretch not yet taken, makes it into text of its
// own, and hands that to its file once the file's stretches before it have been handed over, so
// each file's bytes are those of one writer's, whichever thread made what. A thread holds at
// most one stretch's text (some hundreds of KiB) at a time.
#ifndef QUELMOR_BATCH_FILE_STRETCHES_H_
#define QUELMOR_BATCH_FILE_STRETCHES_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/byte_io.h"
#include "base/output_writer.h"

namespace quelmor {

struct StretchedFile {
  ByteSink sink{};
  std::size_t stretches = 0;  // planned
  std::size_t handed = 0;     // handed to the sink, under the lock
  std::uint64_t bytes = 0;    // the bytes handed, under the lock
  bool failed = false;        // a write failed, under the lock
};

// Makes stretch `index` of `job` into `out`. `before`: the bytes of its file before it, known to
// a stretch made in its turn (zero for the others).
using MakeStretch = void (*)(const void* job, std::size_t index, OutputWriter& out,
                             std::uint64_t before);

struct Stretch {
  std::size_t file = 0;
  std::size_t place = 0;  // among its file's stretches
  MakeStretch make = nullptr;
  const void* job = nullptr;
  std::size_t index = 0;
  bool inTurn = false;  // made once the file's stretches before it are handed over
};

struct FileStretches {
  std::vector<StretchedFile> files;
  std::vector<Stretch> stretches;    // taken in this order, which keeps each file's
  std::atomic<std::size_t> next{0};  // the first stretch not taken
  std::mutex lock;
  std::condition_variable changed;
};

// A file to be written into `sink`; its number.
std::size_t AddStretchedFile(FileStretches& stretches, ByteSink sink);

// Stretch `index` of `job`, for `file`, after the ones added before it.
void AddStretch(FileStretches& stretches, std::size_t file, MakeStretch make, const void* job,
                std::size_t index, bool in_turn = false);

// Orders the stretches so that the files advance side by side, each stretch at the share of its
// file's that it ends, each file's in their own order. Taken in the order they were added, every
// thread came to wait for its turn at the first file's writes while the others had not begun.
// Before any thread takes a stretch.
void InterleaveFiles(FileStretches& stretches);

// Writes stretches until none is left to take; any number of threads may call it at once, each
// returning when there is no stretch left for it. The files are whole when all have returned,
// each one whose `failed` is not set.
void WriteFileStretches(FileStretches& stretches);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_FILE_STRETCHES_H_
