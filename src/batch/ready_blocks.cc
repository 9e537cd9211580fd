#include "batch/ready_blocks.h"

namespace quelmor {

namespace {

// One store a page of 4 KiB: a block in one large page is made whole at the first, one in small
// pages at each.
inline constexpr std::size_t kPage = 4096;

void MakeReady(ReadyBlocks& blocks) {
  std::unique_lock<std::mutex> held(blocks.lock);
  for (;;) {
    blocks.changed.wait(held, [&] { return blocks.ending || blocks.ready.size() < blocks.ahead; });
    if (blocks.ending) return;
    held.unlock();
    auto* block = static_cast<volatile char*>(TakeLargeRoom(blocks.made, kArenaBlock));
    for (std::size_t at = 0; at < kArenaBlock; at += kPage) block[at] = 0;
    held.lock();
    blocks.ready.push_back(const_cast<char*>(block));
  }
}

}  // namespace

void StartReadyBlocks(ReadyBlocks& blocks, void (*advise)(void* block, std::size_t size),
                      std::size_t ahead) {
  blocks.made.newBlock = advise;
  blocks.ahead = ahead;
  blocks.thread = std::thread(MakeReady, std::ref(blocks));
}

void* TakeReadyBlock(void* context) {
  auto& blocks = *static_cast<ReadyBlocks*>(context);
  const std::lock_guard<std::mutex> held(blocks.lock);
  if (blocks.ready.empty()) return nullptr;
  void* block = blocks.ready.front();
  blocks.ready.pop_front();
  blocks.changed.notify_all();
  return block;
}

void FinishReadyBlocks(ReadyBlocks& blocks) {
  if (!blocks.thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> held(blocks.lock);
    blocks.ending = true;
    blocks.changed.notify_all();
  }
  blocks.thread.join();
  for (void* block : blocks.ready) GiveLargeRoomBack(block);
  blocks.ready.clear();
}

}  // namespace quelmor
