#include "io/write_behind.h"

#include <algorithm>
#include <cstring>

#include "platform/system_error_text.h"

namespace quelmor {

namespace {

void WriteQueued(WriteBehind& behind) {
  std::unique_lock<std::mutex> held(behind.lock);
  for (;;) {
    behind.changed.wait(held, [&] { return !behind.queued.empty() || behind.stopping; });
    if (behind.queued.empty()) return;
    WriteBehind::Chunk chunk = std::move(behind.queued.front());
    behind.queued.pop_front();
    const bool skip = chunk.into->failed;
    behind.writing = true;
    held.unlock();
    const bool written =
        skip || platform::WriteFile(*chunk.into->file, chunk.data.get(), chunk.size);
    const std::string cause = written ? std::string() : platform::LastErrorText();
    held.lock();
    if (!written) {
      chunk.into->failed = true;
      chunk.into->cause = cause;
    }
    behind.unused.push_back(std::move(chunk.data));
    behind.writing = false;
    behind.changed.notify_all();
  }
}

}  // namespace

void StartWriteBehind(WriteBehind& behind, std::size_t chunks, std::size_t chunk_size) {
  behind.chunkSize = chunk_size;
  for (std::size_t i = 0; i < chunks; ++i) {
    // Left unset: a run whose drawing is not written never touches them.
    behind.unused.push_back(std::unique_ptr<char[]>(new char[chunk_size]));
  }
  behind.thread = std::thread(WriteQueued, std::ref(behind));
}

bool WriteBehindTo(WriteBehind& behind, WrittenBehind& into, const char* data, std::size_t size) {
  std::unique_lock<std::mutex> held(behind.lock);
  while (size > 0) {
    if (into.failed) return false;
    behind.changed.wait(held, [&] { return !behind.unused.empty(); });
    WriteBehind::Chunk chunk{.into = &into, .data = std::move(behind.unused.back())};
    behind.unused.pop_back();
    chunk.size = std::min(size, behind.chunkSize);
    // The copy is made outside the lock: the chunk is this thread's until it is queued.
    held.unlock();
    std::memcpy(chunk.data.get(), data, chunk.size);
    held.lock();
    data += chunk.size;
    size -= chunk.size;
    behind.queued.push_back(std::move(chunk));
    behind.changed.notify_all();
  }
  return !into.failed;
}

void WaitForWritesBehind(WriteBehind& behind) {
  std::unique_lock<std::mutex> held(behind.lock);
  behind.changed.wait(held, [&] { return behind.queued.empty() && !behind.writing; });
}

void StopWriteBehind(WriteBehind& behind) {
  {
    const std::lock_guard<std::mutex> held(behind.lock);
    behind.stopping = true;
    behind.changed.notify_all();
  }
  if (behind.thread.joinable()) behind.thread.join();
}

}  // namespace quelmor
