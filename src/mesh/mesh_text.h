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
#include <cstdint>
#include <cstring>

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

// Whether `value` is a whole number of the digits' table (all that vertex lists hold, and the
// GLB's bounds, their floats as doubles), a negative zero left out.
template <typename Number>
inline bool IsTabledWhole(Number value) {
  const auto limit = static_cast<Number>(number_detail::kLargestTabled);
  return value >= -limit && value <= limit &&
         value == static_cast<Number>(static_cast<int>(value)) &&
         !(value == 0 && std::signbit(value));
}

// A float of the vertex lists or a double of the GLB's JSON. A whole number from the digits'
// table, either sign: the same text as std::to_chars gives it, in a fraction of the time, as one
// word whose sign is put in by a mask (the Y-up formats' -Y makes half of a model's coordinates
// negative, and their signs come at random). The plain build, QUELMOR_PLAIN_TEXT, takes ToChars
// for all.
template <typename Number>
inline char* FormatNumber(char* out, Number value) {
  if (!kPlainText && IsTabledWhole(value)) {
    const WholeText text = WholeTextOf(static_cast<float>(value));
    std::memcpy(out, &text.word, 8);  // the count lies past the end returned
    return out + (text.word >> 56);
  }
  return ToChars(out, out + kMostNumber, value);
}

// The 1-based index of a vertex in an OBJ's `f` and `l` lines, at `out` with kMostNumber bytes of
// room. A dense model's indices run past the digits' table (to 2 million on the 64 MiB dense
// benchmark): below 10,000 times its largest number, an index is written as two look-ups in
// it, the digits of index / 10,000 and the last four digits from the entry of 10,000 + index %
// 10,000 without its leading 1 (the digit tables of fmt, which write a number two digits at a
// time, taken to four). The plain build (QUELMOR_PLAIN_TEXT) writes the text of std::to_chars, the
// same, as tests/unit/mesh_writers_test.cc checks.
inline char* FormatIndex(char* out, std::uint64_t value) {
  constexpr std::uint64_t kSplit = 10000;
  if (kPlainText || value <= number_detail::kLargestTabled ||
      value >= kSplit * number_detail::kLargestTabled) {
    return FormatDecimal(out, static_cast<std::int64_t>(value));
  }
  out = FormatDecimal(out, static_cast<std::int64_t>(value / kSplit));
  const std::uint64_t last =
      number_detail::kTabledDigits[static_cast<std::size_t>(kSplit + value % kSplit)] >> 8;
  std::memcpy(out, &last, 4);  // little-endian, as the table is (checked in number_format.h)
  return out + 4;
}

}  // namespace quelmor

#endif  // QUELMOR_MESH_MESH_TEXT_H_
