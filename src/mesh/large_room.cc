/*
 * Pairs an aligned new with a delete of the same alignment, for rooms of whole large pages.
 */
#include "mesh/large_room.h"

#include <new>

namespace quelmor {

void* TakeLargeRoom(std::size_t bytes, AdviseRoom advise) {
  // Rounds up: 3 MiB takes 4 MiB.
  const std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* room = ::operator new (size, std::align_val_t{kLargePage});
  advise(room, size);
  return room;
}

void GiveLargeRoomBack(void* room) {
  ::operator delete (room, std::align_val_t{kLargePage});
}

}  // namespace quelmor
