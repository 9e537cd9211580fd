// The vertex table: the points that vertex lists store and that pen and face records name by
// slot number.
#ifndef QUELMOR_MODEL_VERTEX_TABLE_H_
#define QUELMOR_MODEL_VERTEX_TABLE_H_

#include <cstdint>

namespace quelmor {

inline constexpr int kVertexSlots = 400;

// Three parallel arrays in drawing axes. Slot 0 is never written and stays (0, 0, 0).
struct VertexTable {
  float x[kVertexSlots] = {};
  float y[kVertexSlots] = {};
  float z[kVertexSlots] = {};
};

// A signed 16-bit little-endian two's-complement coordinate.
constexpr std::int32_t DecodeCoordinate(std::uint8_t low, std::uint8_t high) {
  const std::int32_t signed_high = high >= 0x80 ? high - 256 : high;
  return low + signed_high * 256;
}

}  // namespace quelmor

#endif  // QUELMOR_MODEL_VERTEX_TABLE_H_
