#include "mesh/glb_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "mesh/layer_colour.h"
#include "mesh/mesh_text.h"
#include "mesh/obj_writer.h"

namespace quelmor {

namespace {

// The numbers of glTF's JSON.
inline constexpr int kFloat = 5126;
inline constexpr int kUnsignedShort = 5123;
inline constexpr int kUnsignedInt = 5125;
inline constexpr int kArrayBuffer = 34962;
inline constexpr int kElementArrayBuffer = 34963;
inline constexpr int kLines = 1;
inline constexpr int kTriangles = 4;
inline constexpr std::uint32_t kMagic = 0x46546C67;      // "glTF"
inline constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
inline constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

// An index of 16 bits holds a layer of at most this many positions: the largest value, 65535,
// means a restart of the primitive and is not allowed as an index.
inline constexpr std::size_t kMost16BitPositions = 65535;

std::uint64_t Padded(std::uint64_t size) {
  return (size + 3) / 4 * 4;
}

std::size_t IndexSize(const MeshLayer& layer) {
  return layer.positions.size() <= kMost16BitPositions ? 2 : 4;
}

void WriteBytes(OutputWriter& out, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const std::size_t piece = std::min(size, kMinOutputCapacity);
    char* at = ReserveText(out, piece);
    std::memcpy(at, bytes, piece);
    CommitText(out, at + piece);
    bytes += piece;
    size -= piece;
  }
}

// A layer's place in the file: its accessors (positions, then its triangles' and segments'
// indices as present, each with a view of its own and the same number) and their offsets in
// the binary chunk.
struct Placed {
  const MeshLayer* layer = nullptr;
  std::uint32_t colour = 0;  // the layer's place among all the drawing's layers
  std::uint64_t accessor = 0;
  std::uint64_t positionsAt = 0;
  std::uint64_t trianglesAt = 0;
  std::uint64_t segmentsAt = 0;
};

std::vector<Placed> Place(const MeshModel& model, std::uint64_t* bin_length) {
  std::vector<Placed> placed;
  std::uint64_t offset = 0;
  std::uint64_t accessor = 0;
  for (std::uint32_t index = 0; index < model.layers.size(); ++index) {
    const MeshLayer& layer = model.layers[index];
    if (!HasMesh(layer)) continue;
    Placed p{.layer = &layer, .colour = index, .accessor = accessor, .positionsAt = offset};
    offset += 12 * std::uint64_t{layer.positions.size()};
    p.trianglesAt = offset;
    offset += Padded(IndexSize(layer) * layer.triangles.size());
    p.segmentsAt = offset;
    offset += Padded(IndexSize(layer) * layer.segments.size());
    accessor += 1U + (layer.triangles.empty() ? 0U : 1U) + (layer.segments.empty() ? 0U : 1U);
    placed.push_back(p);
  }
  *bin_length = offset;
  return placed;
}

// The JSON chunk, written as it is made, or only measured: it grows with the layers (the dense
// benchmark's 64 MiB model has 70,000 of them, and 56 MiB of JSON), and is never held whole.
struct JsonOut {
  OutputWriter* out = nullptr;  // null: only counted
  std::uint64_t size = 0;
  void Add(std::string_view piece) {
    size += piece.size();
    if (out != nullptr) WriteBytes(*out, piece.data(), piece.size());
  }
  template <typename Number>
  requires std::is_arithmetic_v<Number>
  void Add(Number value) {
    char number[kMostNumber];
    Add(std::string_view(
        number, static_cast<std::size_t>(ToChars(number, number + kMostNumber, value) - number)));
  }
};

void AddBounds(JsonOut& json, const MeshLayer& layer) {
  EntityPoint low = YUp(layer.positions[0]);
  EntityPoint high = low;
  for (const EntityPoint& position : layer.positions) {
    const EntityPoint p = YUp(position);
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  // As doubles, exactly the float values that the accessor holds.
  json.Add(",\"min\":["), json.Add(double{low.x}), json.Add(","), json.Add(double{low.y});
  json.Add(","), json.Add(double{low.z}), json.Add("],\"max\":["), json.Add(double{high.x});
  json.Add(","), json.Add(double{high.y}), json.Add(","), json.Add(double{high.z}), json.Add("]");
}

void AddView(JsonOut& json, std::uint64_t offset, std::uint64_t length, int target) {
  json.Add("{\"buffer\":0,\"byteOffset\":"), json.Add(offset);
  json.Add(",\"byteLength\":"), json.Add(length), json.Add(",\"target\":"), json.Add(target);
  json.Add("}");
}

void AddIndices(JsonOut& json, std::uint64_t view, const MeshLayer& layer, std::size_t count) {
  json.Add(",{\"bufferView\":"), json.Add(view), json.Add(",\"componentType\":");
  json.Add(IndexSize(layer) == 2 ? kUnsignedShort : kUnsignedInt);
  json.Add(",\"count\":"), json.Add(count), json.Add(",\"type\":\"SCALAR\"}");
}

void AddPrimitive(JsonOut& json, bool& first, const Placed& p, std::uint64_t indices, int mode,
                  std::size_t material) {
  json.Add(first ? "{" : ",{");
  first = false;
  json.Add("\"attributes\":{\"POSITION\":"), json.Add(p.accessor), json.Add("},\"indices\":");
  json.Add(indices), json.Add(",\"material\":"), json.Add(material);
  json.Add(",\"mode\":"), json.Add(mode), json.Add("}");
}

// The whole JSON: per layer with anything kept a node, a mesh and a material (node n has mesh
// n and material n), its accessors and their views.
void AddJson(JsonOut& json, const std::vector<Placed>& placed, std::uint64_t bin_length,
             std::string_view generator) {
  json.Add("{\"asset\":{\"version\":\"2.0\",\"generator\":\""), json.Add(generator);
  json.Add("\"},\"scene\":0,\"scenes\":[{");
  if (placed.empty()) {
    json.Add("}]}");
    return;
  }
  json.Add("\"nodes\":[");
  for (std::size_t n = 0; n < placed.size(); ++n) json.Add(n > 0 ? "," : ""), json.Add(n);
  json.Add("]}],\"nodes\":[");
  for (std::size_t n = 0; n < placed.size(); ++n) {
    json.Add(n > 0 ? ",{\"name\":\"layer " : "{\"name\":\"layer "), json.Add(placed[n].layer->name);
    json.Add("\",\"mesh\":"), json.Add(n), json.Add("}");
  }
  json.Add("],\"meshes\":[");
  for (std::size_t n = 0; n < placed.size(); ++n) {
    const Placed& p = placed[n];
    json.Add(n > 0 ? ",{\"primitives\":[" : "{\"primitives\":[");
    bool first = true;
    std::uint64_t indices = p.accessor + 1;
    if (!p.layer->triangles.empty()) AddPrimitive(json, first, p, indices++, kTriangles, n);
    if (!p.layer->segments.empty()) AddPrimitive(json, first, p, indices, kLines, n);
    json.Add("]}");
  }
  json.Add("],\"materials\":[");
  for (std::size_t n = 0; n < placed.size(); ++n) {
    const LayerRgb colour = LayerColour(placed[n].colour);
    json.Add(n > 0 ? ",{\"name\":\"layer_" : "{\"name\":\"layer_"), json.Add(placed[n].layer->name);
    json.Add("\",\"doubleSided\":true,\"pbrMetallicRoughness\":{\"baseColorFactor\":[");
    json.Add(colour.r), json.Add(","), json.Add(colour.g), json.Add(","), json.Add(colour.b);
    json.Add(",1],\"metallicFactor\":0}}");
  }
  json.Add("],\"accessors\":[");
  for (std::size_t n = 0; n < placed.size(); ++n) {
    const Placed& p = placed[n];
    json.Add(n > 0 ? ",{\"bufferView\":" : "{\"bufferView\":"), json.Add(p.accessor);
    json.Add(",\"componentType\":"), json.Add(kFloat), json.Add(",\"count\":");
    json.Add(p.layer->positions.size()), json.Add(",\"type\":\"VEC3\"");
    AddBounds(json, *p.layer);
    json.Add("}");
    std::uint64_t view = p.accessor + 1;
    if (!p.layer->triangles.empty()) AddIndices(json, view++, *p.layer, p.layer->triangles.size());
    if (!p.layer->segments.empty()) AddIndices(json, view, *p.layer, p.layer->segments.size());
  }
  json.Add("],\"bufferViews\":[");
  for (std::size_t n = 0; n < placed.size(); ++n) {
    const Placed& p = placed[n];
    const std::size_t width = IndexSize(*p.layer);
    if (n > 0) json.Add(",");
    AddView(json, p.positionsAt, 12 * std::uint64_t{p.layer->positions.size()}, kArrayBuffer);
    if (!p.layer->triangles.empty()) {
      json.Add(",");
      AddView(json, p.trianglesAt, width * p.layer->triangles.size(), kElementArrayBuffer);
    }
    if (!p.layer->segments.empty()) {
      json.Add(",");
      AddView(json, p.segmentsAt, width * p.layer->segments.size(), kElementArrayBuffer);
    }
  }
  json.Add("],\"buffers\":[{\"byteLength\":"), json.Add(bin_length), json.Add("}]}");
}

void WriteWord(OutputWriter& out, std::uint32_t word) {
  WriteBytes(out, &word, 4);  // little-endian, as GLB stores it (checked in number_format.h)
}

void WritePadding(OutputWriter& out, std::uint64_t size) {
  const char zeros[4] = {};
  WriteBytes(out, zeros, static_cast<std::size_t>(Padded(size) - size));
}

// Values converted a block at a time into the writer's buffer.
inline constexpr std::size_t kBlock = kMinOutputCapacity / 12;

void WriteIndices(OutputWriter& out, const MeshLayer& layer,
                  const std::vector<std::uint32_t>& indices) {
  if (IndexSize(layer) == 4) {
    WriteBytes(out, indices.data(), 4 * indices.size());
    return;
  }
  for (std::size_t first = 0; first < indices.size(); first += kBlock) {
    const std::size_t count = std::min(kBlock, indices.size() - first);
    char* at = ReserveText(out, 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto narrow = static_cast<std::uint16_t>(indices[first + i]);
      std::memcpy(at + 2 * i, &narrow, 2);
    }
    CommitText(out, at + 2 * count);
  }
  WritePadding(out, 2 * indices.size());
}

void WritePositions(OutputWriter& out, const std::vector<EntityPoint>& positions) {
  for (std::size_t first = 0; first < positions.size(); first += kBlock) {
    const std::size_t count = std::min(kBlock, positions.size() - first);
    char* at = ReserveText(out, 12 * count);
    for (std::size_t i = 0; i < count; ++i) {
      const EntityPoint p = YUp(positions[first + i]);
      const float xyz[3] = {p.x, p.y, p.z};
      std::memcpy(at + 12 * i, xyz, 12);
    }
    CommitText(out, at + 12 * count);
  }
}

}  // namespace

bool WriteGlb(const MeshModel& model, OutputWriter& glb, std::string_view generator) {
  std::uint64_t bin_length = 0;
  const std::vector<Placed> placed = Place(model, &bin_length);
  JsonOut measured;
  AddJson(measured, placed, bin_length, generator);
  const std::uint64_t json_length = Padded(measured.size);
  const std::uint64_t bin_part = bin_length > 0 ? 8 + bin_length : 0;
  const std::uint64_t total = 12 + 8 + json_length + bin_part;
  if (total > std::numeric_limits<std::uint32_t>::max()) return false;
  WriteWord(glb, kMagic);
  WriteWord(glb, 2);
  WriteWord(glb, static_cast<std::uint32_t>(total));
  WriteWord(glb, static_cast<std::uint32_t>(json_length));
  WriteWord(glb, kJsonChunk);
  JsonOut json{.out = &glb};
  AddJson(json, placed, bin_length, generator);
  WriteBytes(glb, "   ", static_cast<std::size_t>(json_length - json.size));
  if (bin_part == 0) return true;
  WriteWord(glb, static_cast<std::uint32_t>(bin_length));
  WriteWord(glb, kBinChunk);
  for (const MeshLayer& layer : model.layers) {
    if (!HasMesh(layer)) continue;
    WritePositions(glb, layer.positions);
    WriteIndices(glb, layer, layer.triangles);
    WriteIndices(glb, layer, layer.segments);
  }
  return true;
}

}  // namespace quelmor
