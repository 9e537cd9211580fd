// The GLB of small drawings read back: its header and chunks, every accessor and view within the
// binary chunk, the indices naming the layers' positions in Y-up axes, the bounds, the width of
// the indices on either side of 16 bits, and a drawing with nothing to show.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "memory_io.h"
#include "mesh/glb_writer.h"
#include "mesh/mesh_model.h"

namespace quelmor::test {
namespace {

struct Glb {
  nlohmann::json json;
  std::string bin;
};

std::uint32_t Word(const std::string& bytes, std::size_t at) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data() + at, 4);
  return word;
}

// The file's two chunks, after checking the header's lengths against the bytes.
Glb Parse(const std::string& bytes) {
  Glb glb;
  EXPECT_GE(bytes.size(), 20U);
  EXPECT_EQ(Word(bytes, 0), 0x46546C67U);
  EXPECT_EQ(Word(bytes, 4), 2U);
  EXPECT_EQ(Word(bytes, 8), bytes.size());
  const std::uint32_t json_length = Word(bytes, 12);
  EXPECT_EQ(Word(bytes, 16), 0x4E4F534AU);
  EXPECT_EQ(json_length % 4, 0U);
  glb.json = nlohmann::json::parse(bytes.substr(20, json_length));
  const std::size_t bin_at = 20 + json_length;
  if (bin_at < bytes.size()) {
    const std::uint32_t bin_length = Word(bytes, bin_at);
    EXPECT_EQ(Word(bytes, bin_at + 4), 0x004E4942U);
    EXPECT_EQ(bin_at + 8 + bin_length, bytes.size());
    glb.bin = bytes.substr(bin_at + 8, bin_length);
  }
  return glb;
}

std::string GlbOf(const MeshModel& model) {
  std::string bytes;
  OutputWriter out{.sink = StringSink(bytes)};
  EXPECT_TRUE(WriteGlb(model, out, "quelmor 1.0.0"));
  FlushWriter(out);
  return bytes;
}

void Add(MeshModel& model, EntityKind kind, std::int64_t layer, std::vector<EntityPoint> points) {
  const EntityObserver observer = ObserveMesh(model);
  observer.entity(observer.context, kind, layer, points.data(), points.size());
}

// The values of an accessor, each element widened to its components, after checking that it
// lies within its view, and its view within the binary chunk.
std::vector<double> Values(const Glb& glb, std::size_t accessor_index) {
  const auto& accessor = glb.json["accessors"][accessor_index];
  const auto& view = glb.json["bufferViews"][accessor["bufferView"].get<std::size_t>()];
  const int type = accessor["componentType"];
  const std::size_t width = type == 5126 || type == 5125 ? 4 : 2;
  const std::size_t components = accessor["type"] == "VEC3" ? 3 : 1;
  const std::size_t count = accessor["count"];
  const std::size_t view_offset = view["byteOffset"];
  const std::size_t view_length = view["byteLength"];
  EXPECT_LE(view_offset + view_length, glb.bin.size());
  const std::size_t within = accessor.value("byteOffset", std::size_t{0});
  const std::size_t offset = view_offset + within;
  const std::size_t length = count * components * width;
  EXPECT_EQ(offset % 4, 0U);
  EXPECT_LE(within + length, view_length);
  std::vector<double> values;
  for (std::size_t i = 0; i < count * components && offset + length <= glb.bin.size(); ++i) {
    const char* at = glb.bin.data() + offset + i * width;
    if (type == 5126) {
      float v = 0;
      std::memcpy(&v, at, 4);
      values.push_back(v);
    } else if (width == 4) {
      values.push_back(Word(glb.bin, offset + i * 4));
    } else {
      std::uint16_t v = 0;
      std::memcpy(&v, at, 2);
      values.push_back(v);
    }
  }
  return values;
}

TEST(MeshGlb, LayersPrimitivesAndBounds) {
  MeshModel model{.keepLayers = true};
  Add(model, EntityKind::kFace, 3, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  Add(model, EntityKind::kLine, 3, {{0, 0, 0}, {0, 0, 2}});
  Add(model, EntityKind::kLine, 6, {{0, 0, 0}, {0, 0, 0}});  // dropped: no node for layer 6
  Add(model, EntityKind::kLine, -1, {{5, -7, 3}, {0, 0, 0}});
  const Glb glb = Parse(GlbOf(model));
  const auto& json = glb.json;
  EXPECT_EQ(json["asset"]["version"], "2.0");
  EXPECT_EQ(json["asset"]["generator"], "quelmor 1.0.0");
  ASSERT_EQ(json["nodes"].size(), 2U);
  EXPECT_EQ(json["nodes"][0]["name"], "layer 3");
  EXPECT_EQ(json["nodes"][1]["name"], "layer -1");
  EXPECT_EQ(json["scenes"][0]["nodes"], nlohmann::json({0, 1}));
  EXPECT_EQ(json["buffers"][0]["byteLength"], glb.bin.size());
  // Every layer's positions, then every layer's indices: one view of each.
  ASSERT_EQ(json["bufferViews"].size(), 2U);
  EXPECT_EQ(json["bufferViews"][0]["target"], 34962);
  EXPECT_EQ(json["bufferViews"][1]["target"], 34963);

  const auto& first = json["meshes"][json["nodes"][0]["mesh"].get<std::size_t>()]["primitives"];
  ASSERT_EQ(first.size(), 2U);
  EXPECT_EQ(first[0]["mode"], 4);
  EXPECT_EQ(first[1]["mode"], 1);
  EXPECT_EQ(first[0]["attributes"]["POSITION"], first[1]["attributes"]["POSITION"]);
  const std::size_t positions = first[0]["attributes"]["POSITION"];
  // Y up: the drawing's (x, y, z) as (x, z, -y); the line's top end is the fifth position.
  EXPECT_EQ(Values(glb, positions),
            std::vector<double>({0, 0, 0, 1, 0, 0, 1, 0, -1, 0, 0, -1, 0, 2, 0}));
  EXPECT_EQ(json["accessors"][positions]["min"], nlohmann::json({0, 0, -1}));
  EXPECT_EQ(json["accessors"][positions]["max"], nlohmann::json({1, 2, 0}));
  EXPECT_EQ(json["accessors"][first[0]["indices"].get<std::size_t>()]["componentType"], 5123);
  EXPECT_EQ(Values(glb, first[0]["indices"]), std::vector<double>({0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(Values(glb, first[1]["indices"]), std::vector<double>({0, 4}));

  const auto& material = json["materials"][first[0]["material"].get<std::size_t>()];
  EXPECT_EQ(material["doubleSided"], true);
  EXPECT_EQ(material["pbrMetallicRoughness"]["baseColorFactor"],
            nlohmann::json({0.865, 0.2350000000000001, 0.2350000000000001, 1}));
  // Layer -1 comes third among the layers met (6 had an entity): the third colour.
  const auto& last = json["meshes"][json["nodes"][1]["mesh"].get<std::size_t>()]["primitives"];
  ASSERT_EQ(last.size(), 1U);
  EXPECT_EQ(last[0]["mode"], 1);
  EXPECT_EQ(json["materials"][last[0]["material"].get<std::size_t>()]["pbrMetallicRoughness"]
                ["baseColorFactor"][0],
            0.6026629600000004);
}

// 65,535 positions still take 16-bit indices (65,535 itself, the restart value, is never an
// index then); one more takes 32 bits.
TEST(MeshGlb, IndexWidthEitherSideOf16Bits) {
  for (const std::size_t positions : {std::size_t{65535}, std::size_t{65536}}) {
    SCOPED_TRACE(positions);
    MeshModel model{.keepLayers = true};
    // Polylines of distinct points throughout, 254 vertices each: none is left with one vertex,
    // whose edge of no length would be dropped and its position not kept.
    std::vector<EntityPoint> vertices;
    for (std::size_t i = 0; i < positions; ++i) {
      vertices.push_back({static_cast<float>(i % 256), static_cast<float>(i / 256), 0});
      if (vertices.size() == 254 || i + 1 == positions) {
        Add(model, EntityKind::kPolyline, 1, vertices);
        vertices.clear();
      }
    }
    ASSERT_EQ(model.layers[0].positions.size(), positions);
    const Glb glb = Parse(GlbOf(model));
    const auto& primitive = glb.json["meshes"][0]["primitives"][0];
    const std::size_t indices = primitive["indices"];
    EXPECT_EQ(glb.json["accessors"][indices]["componentType"], positions <= 65535 ? 5123 : 5125);
    const std::vector<double> values = Values(glb, indices);
    ASSERT_EQ(values.size(), model.layers[0].segments.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      ASSERT_EQ(values[i], model.layers[0].segments[i]);
    }
  }
}

// Bounds that are no whole numbers are the accessor's float values exactly, as the validator
// compares them.
TEST(MeshGlb, BoundsAreTheFloatValuesExactly) {
  MeshModel model{.keepLayers = true};
  Add(model, EntityKind::kLine, 1, {{0.1F, -2.5F, 0}, {-1, 0, 1e-3F}});
  const Glb glb = Parse(GlbOf(model));
  const auto& accessor = glb.json["accessors"][0];
  EXPECT_EQ(accessor["min"], nlohmann::json({-1.0, 0.0, 0.0}));
  EXPECT_EQ(accessor["max"], nlohmann::json({double{0.1F}, double{1e-3F}, 2.5}));
}

TEST(MeshGlb, NothingToShowIsAValidFileWithoutBuffers) {
  MeshModel model{.keepLayers = true};
  Add(model, EntityKind::kFace, 1, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
  const std::string bytes = GlbOf(model);
  const Glb glb = Parse(bytes);
  EXPECT_EQ(glb.bin, "");
  EXPECT_FALSE(glb.json.contains("buffers"));
  EXPECT_FALSE(glb.json.contains("nodes"));
  EXPECT_EQ(glb.json["scenes"].size(), 1U);
}

}  // namespace
}  // namespace quelmor::test
