// The room of the meshes' largest vectors (a dense model's layers, tens of thousands of them, and
// the table of their names) in large pages where the system gives them. Each page of 4 KiB that
// a run touches first costs it a page fault, some 3 microseconds on the virtual machines of
// bench/RESULTS.md ("Large pages for the layers"): the dense 16 MiB model's layers and their
// table took 1,750 of them, on the thread that welds beside the conversion. A room of at least
// kLargeRoom bytes is taken whole in blocks of 2 MiB, aligned to their size, and `advise` asks
// the system to back each with one large page (the batch passes platform::AdviseLargePages);
// without `advise` (the page, tests) and in the plain build (QUELMOR_PLAIN_TEXT), the heap's
// room as before.
#ifndef QUELMOR_MESH_LARGE_ROOM_H_
#define QUELMOR_MESH_LARGE_ROOM_H_

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/plain_text.h"

namespace quelmor {

inline constexpr std::size_t kLargeRoom = std::size_t{1} << 20;
inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

using AdviseRoom = void (*)(void* room, std::size_t size);

// `bytes` of room in whole large pages, each told to `advise`; given back by GiveLargeRoomBack.
void* TakeLargeRoom(std::size_t bytes, AdviseRoom advise);
void GiveLargeRoomBack(void* room);

template <typename Value>
struct LargeRoomAllocator {
  // The names below are the standard library's, for an allocator.
  using value_type = Value;  // NOLINT(readability-identifier-naming)
  // The room goes with the vector that holds it, whatever the vector is swapped or moved with.
  using propagate_on_container_swap = std::true_type;  // NOLINT(readability-identifier-naming)
  using propagate_on_container_move_assignment =       // NOLINT(readability-identifier-naming)
      std::true_type;
  using propagate_on_container_copy_assignment =  // NOLINT(readability-identifier-naming)
      std::true_type;

  AdviseRoom advise = nullptr;

  LargeRoomAllocator() = default;
  explicit LargeRoomAllocator(AdviseRoom with) : advise(with) {}
  template <typename Other>
  explicit LargeRoomAllocator(const LargeRoomAllocator<Other>& other) : advise(other.advise) {}

  // Decided by the allocator's own state and the size alone, the same at both ends of a room.
  bool Large(std::size_t count) const {
    return !kPlainText && advise != nullptr && count * sizeof(Value) >= kLargeRoom;
  }
  Value* allocate(std::size_t count) {
    if (Large(count)) return static_cast<Value*>(TakeLargeRoom(count * sizeof(Value), advise));
    return std::allocator<Value>{}.allocate(count);
  }
  void deallocate(Value* values, std::size_t count) {
    if (Large(count)) {
      GiveLargeRoomBack(values);
    } else {
      std::allocator<Value>{}.deallocate(values, count);
    }
  }
  template <typename Other>
  bool operator==(const LargeRoomAllocator<Other>& other) const {
    return advise == other.advise;
  }
};

template <typename Value>
using LargeVector = std::vector<Value, LargeRoomAllocator<Value>>;

}  // namespace quelmor

#endif  // QUELMOR_MESH_LARGE_ROOM_H_
