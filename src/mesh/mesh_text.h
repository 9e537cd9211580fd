// What the mesh writers share: the axes of the Y-up formats, and the numbers of the text ones,
// the shortest decimal that reads back as the same value (std::to_chars, which looks at no
// locale: the same bytes on every system).
#ifndef QUELMOR_MESH_MESH_TEXT_H_
#define QUELMOR_MESH_MESH_TEXT_H_

#include <charconv>
#include <cstddef>

#include "dxf/dxf_writer.h"

namespace quelmor {

// Room for any number below.
inline constexpr std::size_t kMostNumber = 32;

// A point of the drawing (Z up) in glTF's and OBJ's axes (Y up): (X, Z, -Y). Zeros come out as
// positive zeros.
inline EntityPoint YUp(const EntityPoint& point) {
  return {point.x + 0.0F, point.z + 0.0F, -point.y + 0.0F};
}

inline char* FormatNumber(char* out, float value) {
  return std::to_chars(out, out + kMostNumber, value).ptr;
}

inline char* FormatNumber(char* out, double value) {
  return std::to_chars(out, out + kMostNumber, value).ptr;
}

}  // namespace quelmor

#endif  // QUELMOR_MESH_MESH_TEXT_H_
