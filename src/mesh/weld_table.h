// The positions of one layer without repeats: a table of open addressing over the layer's own
// list of positions, which maps each position to its index in that list. It holds only the
// indices (four bytes a slot, at most half of them used), so that a drawing of many small
// layers, or of one large one, costs little beside its positions. The build switch
// QUELMOR_PLAIN_TEXT compiles the plain rule in its place: a std::unordered_map from the
// coordinates' bits to the index.
#ifndef QUELMOR_MESH_WELD_TABLE_H_
#define QUELMOR_MESH_WELD_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dxf/dxf_writer.h"

namespace quelmor {

// The bits of a position's coordinates, zeros made positive: equal positions, equal keys.
struct WeldKey {
  std::uint64_t xy = 0;
  std::uint32_t z = 0;
  bool operator==(const WeldKey&) const = default;
};

struct WeldKeyHash {
  std::size_t operator()(const WeldKey& key) const {
    return std::hash<std::uint64_t>{}(key.xy ^ (std::uint64_t{key.z} << 21));
  }
};

using PlainWeldMap = std::unordered_map<WeldKey, std::uint32_t, WeldKeyHash>;

struct WeldTable {
  std::vector<std::uint32_t> slots;  // index + 1 of a position, 0 for a free slot
  std::unique_ptr<PlainWeldMap> plain{};  // the plain rule's map, made when first needed
};

// Whether two points have equal coordinates (a negative zero equals zero).
inline bool SamePoint(const EntityPoint& a, const EntityPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The index of `point` in `positions`, which is added to them when it is not there yet.
std::uint32_t Weld(WeldTable& table, std::vector<EntityPoint>& positions, const EntityPoint& point);

}  // namespace quelmor

#endif  // QUELMOR_MESH_WELD_TABLE_H_
