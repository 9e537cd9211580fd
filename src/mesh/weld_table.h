// The positions of one layer without repeats: a table of open addressing over the layer's own
// list of positions, which maps each position to its index in that list. It holds only the
// indices (four bytes a slot, at most half of them used), so that a drawing of many small
// layers, or of one large one, costs little beside its positions. The build switch
// QUELMOR_PLAIN_TEXT compiles the plain rule in its place: a std::unordered_map from the
// coordinates' bits to the index.
#ifndef QUELMOR_MESH_WELD_TABLE_H_
#define QUELMOR_MESH_WELD_TABLE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/plain_text.h"
#include "dxf/dxf_writer.h"
#include "mesh/layer_arena.h"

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
  std::size_t mask = 0;              // the slots less one, when there are slots
  int shift = 0;                     // 64 less the bits of a slot's number
  PlainWeldMap plain{};              // the plain rule's map
};

// Whether two points have equal coordinates (a negative zero equals zero).
inline bool SamePoint(const EntityPoint& a, const EntityPoint& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

namespace weld_detail {

// -0 + 0 is +0: one key for both zeros. (Copied, not std::bit_cast, which the WebAssembly
// build's library lacks.)
inline std::uint32_t BitsOf(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return bits;
}

inline float FloatOf(std::uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, 4);
  return value;
}

inline WeldKey KeyOf(const EntityPoint& point) {
  const std::uint64_t x = BitsOf(point.x + 0.0F);
  const std::uint64_t y = BitsOf(point.y + 0.0F);
  return {.xy = x | y << 32, .z = BitsOf(point.z + 0.0F)};
}

inline EntityPoint PointOf(const WeldKey& key) {
  return {FloatOf(static_cast<std::uint32_t>(key.xy)),
          FloatOf(static_cast<std::uint32_t>(key.xy >> 32)), FloatOf(key.z)};
}

// A stored position has positive zeros: its bits are its key.
inline WeldKey StoredKey(const EntityPoint& stored) {
  WeldKey key;
  std::memcpy(&key.xy, &stored, 8);
  std::memcpy(&key.z, &stored.z, 4);
  return key;
}

// The two halves multiplied by odd constants and added, the top bits of the sum taken (the
// multiply-shift hashing of Dietzfelbinger et al.): two multiplications side by side instead of
// three in a chain, and the coordinates' low bits, all zero for whole numbers, cost nothing.
inline std::size_t Hash(const WeldKey& key, int shift) {
  const std::uint64_t h = key.xy * 0x9E3779B97F4A7C15U + std::uint64_t{key.z} * 0xC2B2AE3D27D4EB4FU;
  return static_cast<std::size_t>(h >> shift);
}

// The table at twice its size (at least its first), every position placed again.
void Grow(WeldTable& table, const LayerList<EntityPoint>& positions);

// The plain rule's look-up.
std::uint32_t PlainWeld(WeldTable& table, LayerList<EntityPoint>& positions, const WeldKey& key);

}  // namespace weld_detail

// Empties the table for another list of positions. A table of at most kKeptSlots keeps its size:
// a dense model's layers, of some 30 positions each, would otherwise grow the table they share
// from its first size three times for each layer (bench/RESULTS.md, "The layers in an
// arena").
inline constexpr std::size_t kKeptSlots = 512;
inline void EmptyWeld(WeldTable& table) {
  if (table.slots.size() > kKeptSlots) {
    table.slots.clear();
  } else {
    std::fill(table.slots.begin(), table.slots.end(), 0);
  }
}

// The index of `point` in `positions`, which is added to them when it is not there yet. Inline,
// and its table's growth out of line: the look-up is made four times a face.
inline std::uint32_t Weld(WeldTable& table, LayerList<EntityPoint>& positions,
                          const EntityPoint& point) {
  using namespace weld_detail;
  // Stored with positive zeros, so that equal points have equal bits: one comparison of them
  // in place of three of floats, whose outcomes the processor cannot guess.
  const WeldKey key = KeyOf(point);
  // Not `if constexpr`: the fast path stays compiled, and checked, in the plain build too.
  if (kPlainText) return PlainWeld(table, positions, key);
  if (table.slots.empty()) Grow(table, positions);
  const std::size_t mask = table.mask;
  std::uint32_t* slots = table.slots.data();
  for (std::size_t at = Hash(key, table.shift);; at = (at + 1) & mask) {
    const std::uint32_t slot = slots[at];
    if (slot == 0) {
      // At most one slot in two used: a position met for the first time, a third of all
      // look-ups on the dense benchmark, mostly finds a free slot at once. The list's length is
      // taken only here, where a position is added: a list of 12-byte positions measures its
      // length with a multiplication, which took a twelfth of the welding thread's time.
      const auto count = static_cast<std::uint32_t>(positions.size());
      if (2 * (std::size_t{count} + 1) > mask + 1) {
        Grow(table, positions);
        return Weld(table, positions, point);
      }
      positions.push_back(PointOf(key));
      slots[at] = count + 1;
      return count;
    }
    if (StoredKey(positions[slot - 1]) == key) return slot - 1;
  }
}

}  // namespace quelmor

#endif  // QUELMOR_MESH_WELD_TABLE_H_
