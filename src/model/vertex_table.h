// The vertex table: the points that vertex lists store and that pen and face records name by
// slot number.
#ifndef QUELMOR_MODEL_VERTEX_TABLE_H_
#define QUELMOR_MODEL_VERTEX_TABLE_H_

#include <cstdint>

#include "base/number_format.h"
#include "dxf/dxf_writer.h"

namespace quelmor {

inline constexpr int kVertexSlots = 400;

// Each slot's point in drawing axes, kept as the "%f" texts of its coordinates, which is all that
// is ever written of it: a point is mostly written more often than it is stored. Slot 0 is
// never written and stays (0, 0, 0).
struct VertexTable {
  PointText text[kVertexSlots] = {};
  EntityPoint value[kVertexSlots] = {};  // the same points as numbers, for an entity observer
};

// Stores a point as its text, and as its values for an observer; the values must be whole
// numbers from -32768 to 32768, as every vertex list gives. Without `texts` (a batch run that
// writes neither the drawing nor a listing, only meshes, whose observer takes the values), the
// texts are left as they were: never written, they need not be made, and making them was 6 % of
// the instructions of such a run on the dense benchmark (bench/RESULTS.md, "The meshes' fast
// paths").
inline void StorePoint(VertexTable& table, int slot, float x, float y, float z, bool texts) {
  if (texts) table.text[slot] = {WholeTextOf(x), WholeTextOf(y), WholeTextOf(z)};
  table.value[slot] = {x, y, z};
}

// A signed 16-bit little-endian two's-complement coordinate.
constexpr std::int32_t DecodeCoordinate(std::uint8_t low, std::uint8_t high) {
  const std::int32_t signed_high = high >= 0x80 ? high - 256 : high;
  return low + signed_high * 256;
}

}  // namespace quelmor

#endif  // QUELMOR_MODEL_VERTEX_TABLE_H_
