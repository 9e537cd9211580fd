// The room of the meshes' lists: the finished layers' lists, the list of the layers and the
// table of their names. A list's room of at most kMostArenaPiece is taken from the current one
// of some large blocks in turn and never given back one by one, so that a model's layers are
// let go as a few blocks: a dense model has tens of thousands of layers of some 30 positions and
// 100 indices, and with three allocations of the heap each, the heap's frees of them alone took
// longer at the end of a run than the GLB's binary chunk. A room of kLargeRoom or more is taken
// whole in blocks of 2 MiB of its own, given back when the list lets it go: each page of 4 KiB
// that a run touches first is a fault, some 3 to 4.4 microseconds here, and the dense 16 MiB
// model's list of layers, then a vector grown by doubling, and the table of their names took
// 1,750 of them (bench/RESULTS.md, "large pages for the layers"). Rooms between the two
// go to the heap. The allocator is a vector's, so that the lists stay vectors; a list without
// an arena (the page's, the plain build's) is the heap's, as before. A list that grows in the
// arena (its layer came back) leaves its old room behind, bounded, as a vector's doubling is,
// by the room it has now. Blocks are aligned to their size, so that the system can give each
// one a page of its size (the batch asks for it, through `newBlock`): thousands of page faults
// fewer. The arena must outlive every list that takes room from it.
#ifndef QUELMOR_MESH_LAYER_ARENA_H_
#define QUELMOR_MESH_LAYER_ARENA_H_

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/plain_text.h"

namespace quelmor {

// Larger rooms go to the heap: a block then wastes at most this much at its end.
inline constexpr std::size_t kMostArenaPiece = std::size_t{64} << 10;
inline constexpr std::size_t kArenaBlock = std::size_t{2} << 20;
// Rooms of this much or more take blocks of their own.
inline constexpr std::size_t kLargeRoom = std::size_t{1} << 20;

struct ArenaBlockFree {
  void operator()(char* block) const;
};

struct LayerArena {
  void (*newBlock)(void* block, std::size_t size) = nullptr;  // told of each, when not null
  // When not null, asked first for each block of kArenaBlock bytes, with `readyContext`: a block
  // made elsewhere, aligned to its size, given back as a large room is, or null when there is
  // none and the arena makes its own.
  void* (*readyBlock)(void* context) = nullptr;
  void* readyContext = nullptr;
  std::vector<std::unique_ptr<char, ArenaBlockFree>> blocks;
  char* at = nullptr;
  char* end = nullptr;
};

// `bytes` (at most kMostArenaPiece) of room, aligned for any list's values.
void* TakeFromArena(LayerArena& arena, std::size_t bytes);

// `bytes` (kLargeRoom or more) of room in blocks of its own, each told to `arena.newBlock`;
// given back by GiveLargeRoomBack.
void* TakeLargeRoom(const LayerArena& arena, std::size_t bytes);
void GiveLargeRoomBack(void* room);

template <typename Value>
struct LayerAllocator {
  // The names below are the standard library's, for an allocator.
  using value_type = Value;  // NOLINT(readability-identifier-naming)
  // The room goes with the list that holds it, whatever the list is swapped or moved with.
  using propagate_on_container_swap = std::true_type;  // NOLINT(readability-identifier-naming)
  using propagate_on_container_move_assignment =       // NOLINT(readability-identifier-naming)
      std::true_type;
  using propagate_on_container_copy_assignment =  // NOLINT(readability-identifier-naming)
      std::true_type;

  LayerArena* arena = nullptr;

  LayerAllocator() = default;
  explicit LayerAllocator(LayerArena* from) : arena(from) {}
  template <typename Other>
  explicit LayerAllocator(const LayerAllocator<Other>& other) : arena(other.arena) {}

  // Decided by the size alone, the same when the room is taken and when it is given back.
  bool FromArena(std::size_t count) const {
    return !kPlainText && arena != nullptr && count * sizeof(Value) <= kMostArenaPiece;
  }
  bool Large(std::size_t count) const {
    return !kPlainText && arena != nullptr && count * sizeof(Value) >= kLargeRoom;
  }
  Value* allocate(std::size_t count) {
    if (FromArena(count)) return static_cast<Value*>(TakeFromArena(*arena, count * sizeof(Value)));
    if (Large(count)) return static_cast<Value*>(TakeLargeRoom(*arena, count * sizeof(Value)));
    return std::allocator<Value>{}.allocate(count);
  }
  void deallocate(Value* values, std::size_t count) {
    if (Large(count)) {
      GiveLargeRoomBack(values);
    } else if (!FromArena(count)) {
      std::allocator<Value>{}.deallocate(values, count);
    }
  }
  template <typename Other>
  bool operator==(const LayerAllocator<Other>& other) const {
    return arena == other.arena;
  }
};

template <typename Value>
using LayerList = std::vector<Value, LayerAllocator<Value>>;

}  // namespace quelmor

#endif  // QUELMOR_MESH_LAYER_ARENA_H_
