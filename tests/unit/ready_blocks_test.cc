// The blocks made ready beside the gathering: whole, aligned to their size, told to the advice,
// and those never taken given back when the thread ends (the sanitizer build checks for leaks).
#include "batch/ready_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

namespace quelmor::test {
namespace {

std::atomic<int> advised{0};

void CountAdvice(void*, std::size_t size) {
  if (size == kArenaBlock) ++advised;
}

TEST(ReadyBlocks, BlocksAreWholeAlignedAndAdvisedAndTheUntakenGivenBack) {
  advised = 0;
  ReadyBlocks blocks;
  StartReadyBlocks(blocks, CountAdvice, 2);
  for (int taken = 0; taken < 3; ++taken) {
    void* block = nullptr;
    // The thread makes each block in its time: wait for it, not for a set time.
    while ((block = TakeReadyBlock(&blocks)) == nullptr) std::this_thread::yield();
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kArenaBlock, 0U);
    std::memset(block, 0x5A, kArenaBlock);
    GiveLargeRoomBack(block);
  }
  FinishReadyBlocks(blocks);
  EXPECT_TRUE(blocks.ready.empty());
  EXPECT_GE(advised.load(), 3);
  EXPECT_EQ(TakeReadyBlock(&blocks), nullptr);
}

// An arena asks its ready blocks first, and makes its own while none is ready.
TEST(ReadyBlocks, AnArenaMakesItsOwnBlockWhileNoneIsReady) {
  LayerArena arena;
  ReadyBlocks none;  // never started: nothing is ever ready
  arena.readyBlock = TakeReadyBlock;
  arena.readyContext = &none;
  void* room = TakeFromArena(arena, 64);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(arena.blocks.size(), 1U);
  FinishReadyBlocks(none);
}

}  // namespace
}  // namespace quelmor::test
