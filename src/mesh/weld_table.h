// The positions of one layer without repeats: a table of open addressing over the layer's own
// list of positions, which maps each position to its index in that list. It holds only the
// indices (four bytes a slot, at most three in four of them used), so that a drawing of many small
// layers, or of one large one, costs little beside its positions.
#ifndef QUELMOR_MESH_WELD_TABLE_H_
#define QUELMOR_MESH_WELD_TABLE_H_

#include <cstdint>
#include <vector>

#include "dxf/dxf_writer.h"

namespace quelmor {

struct WeldTable {
  std::vector<std::uint32_t> slots;  // index + 1 of a position, 0 for a free slot
};

// Whether two points have equal coordinates (a negative zero equals zero).
inline bool SamePoint(const EntityPoint& a, const EntityPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The index of `point` in `positions`, which is added to them when it is not there yet.
std::uint32_t Weld(WeldTable& table, std::vector<EntityPoint>& positions, const EntityPoint& point);

}  // namespace quelmor

#endif  // QUELMOR_MESH_WELD_TABLE_H_
