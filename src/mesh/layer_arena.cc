/*
 * Serves small pieces by moving `at` towards `end` in the current block, which `blocks` owns, and
 * larger rooms as whole blocks that their holder gives back.
 */
#include "mesh/layer_arena.h"

#include <new>

namespace quelmor {

namespace {

inline constexpr std::size_t kAlign = 16;

}  // namespace

void* TakeLargeRoom(const LayerArena& arena, std::size_t bytes) {
  const std::size_t size = (bytes + kArenaBlock - 1) / kArenaBlock * kArenaBlock;
  // Only a room of exactly one block can be a ready one, and it returns without a call to
  // `newBlock`.
  if (size == kArenaBlock && arena.readyBlock != nullptr) {
    if (void* ready = arena.readyBlock(arena.readyContext)) return ready;
  }
  void* room = ::operator new (size, std::align_val_t{kArenaBlock});
  if (arena.newBlock != nullptr) arena.newBlock(room, size);
  return room;
}

void GiveLargeRoomBack(void* room) {
  ::operator delete (room, std::align_val_t{kArenaBlock});
}

void ArenaBlockFree::operator()(char* block) const {
  GiveLargeRoomBack(block);
}

// A new block is a large room of one block's size.
void* TakeFromArena(LayerArena& arena, std::size_t bytes) {
  // Keeps `at` aligned for the next piece: 100 bytes take 112.
  bytes = (bytes + kAlign - 1) / kAlign * kAlign;
  // A fresh arena has both pointers null, so its first piece takes a block here.
  if (static_cast<std::size_t>(arena.end - arena.at) < bytes) {
    auto* block = static_cast<char*>(TakeLargeRoom(arena, kArenaBlock));
    arena.blocks.emplace_back(block);
    arena.at = block;
    arena.end = block + kArenaBlock;
  }
  void* taken = arena.at;
  arena.at += bytes;
  return taken;
}

}  // namespace quelmor
