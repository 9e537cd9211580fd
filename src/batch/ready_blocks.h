// Blocks of the layers' arena made ready ahead of need by a thread of their own: each new page's
// first touch, which the system zeroes, and which the host that backs a virtual machine may
// have to find memory for first, is then that thread's and not the gathering's. On this
// machine a block of 2 MiB took 0.1 to 0.3 ms so, and 2 to 3.5 ms when the host had let its
// memory go, a wait that the gathering thread made in every slow run. It paid on two
// processors as well (bench/RESULTS.md, "blocks made ready ahead").
#ifndef QUELMOR_BATCH_READY_BLOCKS_H_
#define QUELMOR_BATCH_READY_BLOCKS_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "mesh/layer_arena.h"

namespace quelmor {

struct ReadyBlocks {
  LayerArena made{};      // how blocks are made: its `newBlock` is told of each
  std::size_t ahead = 2;  // blocks kept ready
  std::mutex lock;
  std::condition_variable changed;
  std::deque<void*> ready;  // blocks of kArenaBlock, each page touched
  bool ending = false;
  std::thread thread;
};

// Starts the thread, which keeps `ahead` blocks ready, each told to `advise` when made.
void StartReadyBlocks(ReadyBlocks& blocks, void (*advise)(void* block, std::size_t size),
                      std::size_t ahead = 2);

// A ready block, taken; null when none is ready yet, and the arena makes its own. (A
// LayerArena's `readyBlock`, with `blocks` its context.)
void* TakeReadyBlock(void* blocks);

// Ends the thread and gives back the blocks that were not taken.
void FinishReadyBlocks(ReadyBlocks& blocks);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_READY_BLOCKS_H_
