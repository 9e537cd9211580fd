// Writes a batch job's outputs on a thread of its own, so that the job converts the next
// stretch of its model while the last one goes to the files: on a large model the writing
// costs about as much as the conversion, and one after the other they take twice as long.
// Each piece of text is copied into one of a few chunks and written in the order it came, by
// one thread for all of the job's files. A job without it writes each piece itself.
#ifndef QUELMOR_IO_WRITE_BEHIND_H_
#define QUELMOR_IO_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace quelmor {

// One file written behind: its writes fail alike once one has failed.
struct WrittenBehind {
  platform::File* file = nullptr;
  bool failed = false;  // under the WriteBehind's lock
  std::string cause{};  // why the write failed, once `failed`
};

struct WriteBehind {
  struct Chunk {
    WrittenBehind* into = nullptr;
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
  };
  std::size_t chunkSize = 0;
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::unique_ptr<char[]>> unused;  // chunks free for text
  std::deque<Chunk> queued;                     // in the order of their writes
  bool writing = false;                         // the thread holds a chunk
  bool stopping = false;
  std::thread thread;
};

// Starts the thread, with `chunks` chunks of `chunk_size` bytes.
void StartWriteBehind(WriteBehind& behind, std::size_t chunks, std::size_t chunk_size);

// Queues `size` bytes for `into`, waiting for a free chunk when all are queued; false once a
// write to that file has failed.
bool WriteBehindTo(WriteBehind& behind, WrittenBehind& into, const char* data, std::size_t size);

// Returns when every queued write is done: a file may then be closed and its `failed` read.
void WaitForWritesBehind(WriteBehind& behind);

// Writes what is queued and ends the thread.
void StopWriteBehind(WriteBehind& behind);

}  // namespace quelmor

#endif  // QUELMOR_IO_WRITE_BEHIND_H_
