// The binary STL: an 80-byte header, the count of triangles, and 50 bytes per triangle (its unit
// normal, its three corners, two bytes of attributes). The triangles are written as they come;
// the count, known only at the end, goes into the header that StlHeader gives, which the front
// end puts in the place of the first kStlHeaderSize bytes written.
#ifndef QUELMOR_MESH_STL_STREAM_H_
#define QUELMOR_MESH_STL_STREAM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/output_writer.h"
#include "dxf/dxf_writer.h"

namespace quelmor {

inline constexpr std::size_t kStlHeaderSize = 84;

struct StlStream {
  OutputWriter* out = nullptr;
  std::uint64_t triangles = 0;
};

// Writes a header with no triangles, which StlHeader's replaces at the end.
void BeginStl(StlStream& stl);

// One triangle, corners in drawing axes (STL keeps them: Z up).
void WriteStlTriangle(StlStream& stl, const EntityPoint& a, const EntityPoint& b,
                      const EntityPoint& c);

// The header for the triangles written, naming `generator` ("quelmor 1.0.0").
std::array<char, kStlHeaderSize> StlHeader(const StlStream& stl, std::string_view generator);

// The unit normal of a triangle from its corner order (zero for a triangle of no area).
EntityPoint TriangleNormal(const EntityPoint& a, const EntityPoint& b, const EntityPoint& c);

}  // namespace quelmor

#endif  // QUELMOR_MESH_STL_STREAM_H_
