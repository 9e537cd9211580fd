// What the mesh writers share: the axes of the Y-up formats, and the numbers of the text ones,
// the shortest decimal that reads back as the same value (std::to_chars or, where the library
// has none for floating point, its equal: base/shortest_decimal.h; neither looks at a locale: the
// same bytes on every system; tests/unit/mesh_writers_test.cc compares its short
// path for whole numbers with it).
#ifndef QUELMOR_MESH_MESH_TEXT_H_
#define QUELMOR_MESH_MESH_TEXT_H_

#include <charconv>
#include <cmath>
#include <cstddef>

#include "base/number_format.h"
#include "base/shortest_decimal.h"
#include "dxf/dxf_writer.h"

namespace quelmor {

// Room for any number below.
inline constexpr std::size_t kMostNumber = 32;

// A point of the drawing (Z up) in glTF's and OBJ's axes (Y up): (X, Z, -Y). Zeros come out as
// positive zeros.
inline EntityPoint YUp(const EntityPoint& point) {
  return {point.x + 0.0F, point.z + 0.0F, -point.y + 0.0F};
}

// Whether `value` is a whole number of the digits' table (all that vertex lists hold), a
// negative zero left out.
inline bool IsTabledWhole(float value) {
  const float limit = number_detail::kLargestTabled;
  return value >= -limit && value <= limit &&
         value == static_cast<float>(static_cast<int>(value)) &&
         !(value == 0 && std::signbit(value));
}

inline char* FormatNumber(char* out, float value) {
  // A whole number from the digits' table: the same text as std::to_chars gives it, in a
  // fraction of the time.
  if (IsTabledWhole(value)) return FormatDecimal(out, static_cast<int>(value));
  return ToChars(out, out + kMostNumber, value);
}

inline char* FormatNumber(char* out, double value) {
  return ToChars(out, out + kMostNumber, value);
}

}  // namespace quelmor

#endif  // QUELMOR_MESH_MESH_TEXT_H_
