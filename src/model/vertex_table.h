// The vertex table: the points that vertex lists store and that pen and face records name by
// slot number.
#ifndef QUELMOR_MODEL_VERTEX_TABLE_H_
#define QUELMOR_MODEL_VERTEX_TABLE_H_

#include <cstdint>

#include "base/number_format.h"
#include "dxf/dxf_writer.h"

namespace quelmor {

inline constexpr int kVertexSlots = 400;

// Three parallel arrays in drawing axes. Slot 0 is never written and stays (0, 0, 0). Beside
// them the text of every value, which the DXF writer copies: a point is mostly written more
// often than it is stored.
struct VertexTable {
  float x[kVertexSlots] = {};
  float y[kVertexSlots] = {};
  float z[kVertexSlots] = {};
  PointText text[kVertexSlots] = {};
};

// Stores a point and its text; the values must be whole numbers from -32768 to 32768, as every
// vertex list gives.
inline void StorePoint(VertexTable& table, int slot, float x, float y, float z) {
  table.x[slot] = x;
  table.y[slot] = y;
  table.z[slot] = z;
  table.text[slot] = {WholeTextOf(x), WholeTextOf(y), WholeTextOf(z)};
}

// A signed 16-bit little-endian two's-complement coordinate.
constexpr std::int32_t DecodeCoordinate(std::uint8_t low, std::uint8_t high) {
  const std::int32_t signed_high = high >= 0x80 ? high - 256 : high;
  return low + signed_high * 256;
}

}  // namespace quelmor

#endif  // QUELMOR_MODEL_VERTEX_TABLE_H_
