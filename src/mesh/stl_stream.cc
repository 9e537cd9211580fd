#include "mesh/stl_stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace quelmor {

namespace {

inline constexpr std::size_t kTriangleSize = 50;

char* PutFloat(char* at, float value) {
  std::memcpy(at, &value, 4);  // little-endian, as STL stores it (checked in number_format.h)
  return at + 4;
}

char* PutPoint(char* at, const EntityPoint& point) {
  at = PutFloat(at, point.x + 0.0F);
  at = PutFloat(at, point.y + 0.0F);
  return PutFloat(at, point.z + 0.0F);
}

}  // namespace

void BeginStl(StlStream& stl) {
  char* at = ReserveText(*stl.out, kStlHeaderSize);
  std::memset(at, 0, kStlHeaderSize);
  CommitText(*stl.out, at + kStlHeaderSize);
}

EntityPoint TriangleNormal(const EntityPoint& a, const EntityPoint& b, const EntityPoint& c) {
  // In double, every step exactly rounded: the same bits on every system.
  const double ux = double{b.x} - a.x;
  const double uy = double{b.y} - a.y;
  const double uz = double{b.z} - a.z;
  const double vx = double{c.x} - a.x;
  const double vy = double{c.y} - a.y;
  const double vz = double{c.z} - a.z;
  const double nx = uy * vz - uz * vy;
  const double ny = uz * vx - ux * vz;
  const double nz = ux * vy - uy * vx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0) || !std::isfinite(length)) return {};
  return {static_cast<float>(nx / length), static_cast<float>(ny / length),
          static_cast<float>(nz / length)};
}

void WriteStlTriangle(StlStream& stl, const EntityPoint& a, const EntityPoint& b,
                      const EntityPoint& c) {
  char* at = ReserveText(*stl.out, kTriangleSize);
  at = PutPoint(at, TriangleNormal(a, b, c));
  at = PutPoint(at, a);
  at = PutPoint(at, b);
  at = PutPoint(at, c);
  std::memset(at, 0, 2);
  CommitText(*stl.out, at + 2);
  ++stl.triangles;
}

std::array<char, kStlHeaderSize> StlHeader(const StlStream& stl, std::string_view generator) {
  std::array<char, kStlHeaderSize> header{};
  // Not "solid ...": readers take a file that begins so for the text form of STL.
  std::string text = "binary STL written by ";
  text += generator;
  text += ", Z up, one drawing unit per unit";
  std::memcpy(header.data(), text.data(), std::min<std::size_t>(text.size(), 80));
  const auto count = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(stl.triangles, std::numeric_limits<std::uint32_t>::max()));
  std::memcpy(header.data() + 80, &count, 4);
  return header;
}

}  // namespace quelmor
