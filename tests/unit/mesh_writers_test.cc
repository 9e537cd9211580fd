// The mesh files of small drawings: the OBJ, MTL and STL byte for byte, the GLB's structure read
// back (its chunks, accessors and views in bounds, its indices naming the layers' positions),
// and the layers' colours against the page's.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "memory_io.h"
#include "mesh/layer_colour.h"
#include "mesh/mesh_model.h"
#include "mesh/mesh_text.h"
#include "mesh/obj_writer.h"
#include "mesh/stl_stream.h"

namespace quelmor::test {
namespace {

constexpr EntityPoint kA{0, 0, 0};
constexpr EntityPoint kB{1, 0, 0};
constexpr EntityPoint kC{1, 1, 0};
constexpr EntityPoint kD{0, 1, 0};
constexpr EntityPoint kE{5, -7, 3};
constexpr EntityPoint kF{0.5F, 0.25F, -1.5F};

struct Gathered {
  std::string stlBytes;
  OutputWriter stlOut;
  StlStream stl;
  MeshModel model;
  EntityObserver observer;
  Gathered() : stlOut{.sink = StringSink(stlBytes)}, stl{.out = &stlOut} {
    model.keepLayers = true;
    model.stl = &stl;
    BeginStl(stl);
    observer = ObserveMesh(model);
  }
  void Add(EntityKind kind, std::int64_t layer, std::vector<EntityPoint> points) {
    observer.entity(observer.context, kind, layer, points.data(), points.size());
  }
  // The STL with its header in place, as a front end finishes it.
  std::string Stl() {
    FlushWriter(stlOut);
    const auto header = StlHeader(stl, "quelmor 1.0.0");
    std::string bytes = stlBytes;
    bytes.replace(0, header.size(), header.data(), header.size());
    return bytes;
  }
};

template <typename Write>
std::string Written(Write write) {
  std::string bytes;
  OutputWriter out{.sink = StringSink(bytes)};
  write(out);
  FlushWriter(out);
  return bytes;
}

// A face and a line on layer 3, and on layer -1 two lines, one of them with a fraction in every
// coordinate.
void AddSmallDrawing(Gathered& g) {
  g.Add(EntityKind::kFace, 3, {kA, kB, kC, kD});
  g.Add(EntityKind::kLine, 3, {kA, {0, 0, 2}});
  g.Add(EntityKind::kLine, -1, {kE, kA});
  g.Add(EntityKind::kLine, -1, {kE, kF});
}

TEST(MeshWriters, ObjAndMtlBytes) {
  Gathered g;
  AddSmallDrawing(g);
  const std::string obj =
      Written([&](OutputWriter& out) { WriteObj(g.model, out, "small.mtl", "quelmor 1.0.0"); });
  EXPECT_EQ(obj,
            "# quelmor 1.0.0: the drawing's faces and lines, Y up, one drawing unit per unit\n"
            "mtllib small.mtl\n"
            "o layer 3\nusemtl layer_3\n"
            "v 0 0 0\nv 1 0 0\nv 1 0 -1\nv 0 0 -1\nv 0 2 0\n"
            "f 1 2 3\nf 1 3 4\n"
            "g layer 3\nusemtl layer_3\n"
            "l 1 5\n"
            "o layer -1\nusemtl layer_-1\n"
            "v 5 3 7\nv 0 0 0\nv 0.5 -1.5 -0.25\n"
            "l 6 7\nl 6 8\n");
  const std::string mtl =
      Written([&](OutputWriter& out) { WriteMtl(g.model, out, "quelmor 1.0.0"); });
  EXPECT_EQ(mtl,
            "# quelmor 1.0.0: a material per layer, in the colour the page gives it\n"
            "newmtl layer_3\nKd 0.865 0.2350000000000001 0.2350000000000001\n"
            "newmtl layer_-1\nKd 0.2350000000000001 0.41883148000000003 0.865\n");
}

void PutFloats(std::string& bytes, std::initializer_list<float> values) {
  for (const float v : values) bytes.append(reinterpret_cast<const char*>(&v), 4);
}

TEST(MeshWriters, StlBytes) {
  Gathered g;
  g.Add(EntityKind::kFace, 1, {kA, kB, kC, kA});
  // No area, but three distinct corners: kept, with a zero normal.
  g.Add(EntityKind::kFace, 2, {kA, kB, {2, 0, 0}, {2, 0, 0}});
  // Clockwise seen from above: the normal points down.
  g.Add(EntityKind::kFace, 1, {kA, {0, 2, 0}, {2, 0, 0}, kA});
  g.Add(EntityKind::kLine, 1, {kA, kB});
  std::string expected(80, '\0');
  const std::string text = "binary STL written by quelmor 1.0.0, Z up, one drawing unit per unit";
  expected.replace(0, text.size(), text);
  const std::uint32_t count = 3;
  expected.append(reinterpret_cast<const char*>(&count), 4);
  PutFloats(expected, {0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0});
  expected.append(2, '\0');
  PutFloats(expected, {0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0});
  expected.append(2, '\0');
  PutFloats(expected, {0, 0, -1, 0, 0, 0, 0, 2, 0, 2, 0, 0});
  expected.append(2, '\0');
  EXPECT_EQ(g.Stl(), expected);
  EXPECT_NE(g.Stl().rfind("solid", 0), 0U);
}

TEST(MeshWriters, UnitNormalOfASlantedTriangle) {
  const EntityPoint n = TriangleNormal({0, 0, 0}, {3, 0, 0}, {0, 3, 4});
  EXPECT_FLOAT_EQ(n.x, 0);
  EXPECT_FLOAT_EQ(n.y, -0.8F);
  EXPECT_FLOAT_EQ(n.z, 0.6F);
}

// The short path for whole numbers writes what std::to_chars writes, over every whole number
// that a vertex list can hold, either side of it, and for fractions and a negative zero.
TEST(MeshWriters, NumbersAreTheShortestDecimals) {
  std::vector<float> values = {-0.0F, 0.5F, -1.25F, 1e-7F, 32768.5F, -32769, 32769, 1e9F};
  for (int v = -32768; v <= 32768; ++v) values.push_back(static_cast<float>(v));
  for (const float value : values) {
    char fast[kMostNumber];
    char plain[kMostNumber];
    const std::string fast_text(fast, FormatNumber(fast, value));
    const std::string plain_text(plain, std::to_chars(plain, plain + kMostNumber, value).ptr);
    ASSERT_EQ(fast_text, plain_text) << value;
    // The same value as a double, as the GLB's bounds are written.
    const std::string fast_double(fast, FormatNumber(fast, double{value}));
    const std::string plain_double(plain,
                                   std::to_chars(plain, plain + kMostNumber, double{value}).ptr);
    ASSERT_EQ(fast_double, plain_double) << value;
  }
}

// The OBJ's vertex indices in two look-ups write what std::to_chars writes: every index up to
// past the 64 MiB dense benchmark's, and either side of where the short path ends.
TEST(MeshWriters, IndicesAreTheirDecimals) {
  std::vector<std::uint64_t> values;
  for (std::uint64_t v = 0; v <= 3'000'000; ++v) values.push_back(v);
  for (const std::uint64_t near : {std::uint64_t{327'680'000}, std::uint64_t{1} << 32}) {
    for (std::uint64_t v = near - 20'001; v <= near + 20'001; ++v) values.push_back(v);
  }
  for (const std::uint64_t value : values) {
    char fast[kMostNumber];
    char plain[kMostNumber];
    const std::string_view fast_text(fast,
                                     static_cast<std::size_t>(FormatIndex(fast, value) - fast));
    const std::string_view plain_text(
        plain,
        static_cast<std::size_t>(std::to_chars(plain, plain + kMostNumber, value).ptr - plain));
    ASSERT_EQ(fast_text, plain_text) << value;
  }
}

// A layer's `f` and `l` lines name its positions from the file's index of its first: from texts
// made by stepping one counter while they fit a word (7 digits), one by one past it; either way
// the indices' decimals, where a counter carries into a new digit and where the words end.
TEST(MeshWriters, LayerIndicesFromAnyFirst) {
  MeshLayer layer;
  for (int i = 0; i < 40; ++i) layer.positions.push_back({static_cast<float>(i), 0, 0});
  for (std::uint32_t i = 0; i + 2 < 40; ++i)
    layer.triangles.insert(layer.triangles.end(), {i, i + 1, i + 2});
  layer.segments = {39, 0, 5, 38};
  std::vector<std::uint64_t> room;
  for (const std::uint64_t first :
       {std::uint64_t{1}, std::uint64_t{32750}, std::uint64_t{99'990}, std::uint64_t{9'999'961},
        std::uint64_t{9'999'970}, std::uint64_t{10'000'000}, std::uint64_t{4'294'967'280}}) {
    std::string expected;
    // Appended a piece at a time: GCC 12 warns wrongly of overlapping copies in a sum of strings.
    const auto line = [&](char kind, const LayerList<std::uint32_t>& list, std::size_t per) {
      for (std::size_t i = 0; i < list.size(); i += per) {
        expected += kind;
        for (std::size_t k = 0; k < per; ++k)
          expected.append(" ").append(std::to_string(first + list[i + k]));
        expected += '\n';
      }
    };
    line('f', layer.triangles, 3);
    expected += "g layer 0\nusemtl layer_0\n";
    line('l', layer.segments, 2);
    const std::string text =
        Written([&](OutputWriter& out) { WriteObjLayer(out, layer, first, room); });
    ASSERT_EQ(text.substr(text.find("\nf ") + 1), expected) << first;
  }
}

// The values of the page's colours, as its renderer's library computes them (printed by node
// for these indices).
TEST(MeshWriters, LayerColoursAreThePagesExactly) {
  struct Colour {
    std::uint32_t index;
    double r, g, b;
  };
  const Colour colours[] = {
      {0, 0.865, 0.2350000000000001, 0.2350000000000001},
      {1, 0.2350000000000001, 0.41883148000000003, 0.865},
      {2, 0.6026629600000004, 0.865, 0.2350000000000001},
      {5, 0.865, 0.5758425999999986, 0.2350000000000001},
      {17, 0.2350000000000001, 0.8401351600000024, 0.865},
      {1000, 0.865, 0.36351999999996915, 0.2350000000000001},
  };
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.index);
    const LayerRgb rgb = LayerColour(c.index);
    EXPECT_EQ(rgb.r, c.r);
    EXPECT_EQ(rgb.g, c.g);
    EXPECT_EQ(rgb.b, c.b);
  }
}

// The hue is the fmod of the page's rule, bit for bit: the first 100,000 indices, then a sweep
// growing by half each step to the last.
TEST(MeshWriters, LayerHuesAreFmodsExactly) {
  std::vector<std::uint32_t> indices;
  for (std::uint32_t i = 0; i < 100000; ++i) indices.push_back(i);
  for (std::uint64_t i = 100000; i <= 0xFFFFFFFFU; i = i * 3 / 2 + 7) {
    indices.push_back(static_cast<std::uint32_t>(i));
  }
  indices.push_back(0xFFFFFFFFU);
  for (const std::uint32_t index : indices) {
    const double page = std::fmod(std::fmod(std::fmod(index * 0.618034, 1), 1) + 1, 1);
    ASSERT_EQ(LayerHue(index), page) << index;
  }
}

}  // namespace
}  // namespace quelmor::test
