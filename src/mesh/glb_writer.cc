#include "mesh/glb_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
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

struct Json {
  std::string text;
  void Add(std::string_view piece) { text += piece; }
  void Add(std::uint64_t value) { text += std::to_string(value); }
  void Add(std::int64_t value) { text += std::to_string(value); }
  void Add(double value) {
    char number[kMostNumber];
    text.append(number, FormatNumber(number, value));
  }
  // A piece of an array: a comma before all but the first.
  void Item(bool& first) {
    if (!first) text += ',';
    first = false;
  }
};

void AddBounds(Json& json, const MeshLayer& layer) {
  EntityPoint low = YUp(layer.positions[0]);
  EntityPoint high = low;
  for (const EntityPoint& position : layer.positions) {
    const EntityPoint p = YUp(position);
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  // As doubles, exactly the float values that the accessor holds.
  json.Add(",\"min\":[");
  json.Add(double{low.x}), json.Add(","), json.Add(double{low.y}), json.Add(",");
  json.Add(double{low.z});
  json.Add("],\"max\":[");
  json.Add(double{high.x}), json.Add(","), json.Add(double{high.y}), json.Add(",");
  json.Add(double{high.z});
  json.Add("]");
}

// The JSON of the whole file, and the binary chunk's length.
struct Layout {
  Json json;
  std::uint64_t binLength = 0;
};

Layout MakeLayout(const MeshModel& model, std::string_view generator) {
  Json nodes, meshes, materials, accessors, views;
  bool first_node = true, first_accessor = true, first_view = true;
  std::uint64_t offset = 0;
  std::uint64_t accessor = 0;
  std::uint64_t mesh = 0;
  const auto add_view = [&](std::uint64_t length, int target) {
    views.Item(first_view);
    views.Add("{\"buffer\":0,\"byteOffset\":"), views.Add(offset);
    views.Add(",\"byteLength\":"), views.Add(length);
    views.Add(",\"target\":"), views.Add(std::int64_t{target}), views.Add("}");
    offset += Padded(length);
  };
  const auto add_indices = [&](const MeshLayer& layer, std::size_t count) {
    accessors.Item(first_accessor);
    accessors.Add("{\"bufferView\":"), accessors.Add(accessor);
    accessors.Add(",\"componentType\":");
    accessors.Add(std::int64_t{IndexSize(layer) == 2 ? kUnsignedShort : kUnsignedInt});
    accessors.Add(",\"count\":"), accessors.Add(std::uint64_t{count});
    accessors.Add(",\"type\":\"SCALAR\"}");
    add_view(count * IndexSize(layer), kElementArrayBuffer);
    return accessor++;
  };
  for (std::uint32_t index = 0; index < model.layers.size(); ++index) {
    const MeshLayer& layer = model.layers[index];
    if (!HasMesh(layer)) continue;
    const std::string name = "layer " + std::to_string(layer.name);
    nodes.Item(first_node);
    nodes.Add("{\"name\":\""), nodes.Add(name), nodes.Add("\",\"mesh\":"), nodes.Add(mesh);
    nodes.Add("}");

    const std::uint64_t positions = accessor++;
    accessors.Item(first_accessor);
    accessors.Add("{\"bufferView\":"), accessors.Add(positions);
    accessors.Add(",\"componentType\":"), accessors.Add(std::int64_t{kFloat});
    accessors.Add(",\"count\":"), accessors.Add(std::uint64_t{layer.positions.size()});
    accessors.Add(",\"type\":\"VEC3\"");
    AddBounds(accessors, layer);
    accessors.Add("}");
    add_view(12 * std::uint64_t{layer.positions.size()}, kArrayBuffer);

    if (mesh > 0) meshes.Add(",");
    meshes.Add("{\"name\":\""), meshes.Add(name), meshes.Add("\",\"primitives\":[");
    bool first_primitive = true;
    const auto add_primitive = [&](const std::vector<std::uint32_t>& indices, int mode) {
      if (indices.empty()) return;
      const std::uint64_t at = add_indices(layer, indices.size());
      meshes.Item(first_primitive);
      meshes.Add("{\"attributes\":{\"POSITION\":"), meshes.Add(positions);
      meshes.Add("},\"indices\":"), meshes.Add(at), meshes.Add(",\"material\":");
      meshes.Add(mesh), meshes.Add(",\"mode\":"), meshes.Add(std::int64_t{mode}), meshes.Add("}");
    };
    add_primitive(layer.triangles, kTriangles);
    add_primitive(layer.segments, kLines);
    meshes.Add("]}");

    const LayerRgb colour = LayerColour(index);
    if (mesh > 0) materials.Add(",");
    materials.Add("{\"name\":\"layer_"), materials.Add(layer.name);
    materials.Add("\",\"doubleSided\":true,\"pbrMetallicRoughness\":{\"baseColorFactor\":[");
    materials.Add(colour.r), materials.Add(","), materials.Add(colour.g), materials.Add(",");
    materials.Add(colour.b), materials.Add(",1],\"metallicFactor\":0}}");
    ++mesh;
  }
  Layout layout;
  Json& json = layout.json;
  json.Add("{\"asset\":{\"version\":\"2.0\",\"generator\":\""), json.Add(generator);
  json.Add("\"},\"scene\":0,\"scenes\":[{");
  if (mesh > 0) {
    json.Add("\"nodes\":[");
    for (std::uint64_t node = 0; node < mesh; ++node) {
      if (node > 0) json.Add(",");
      json.Add(node);
    }
    json.Add("]}],\"nodes\":["), json.Add(nodes.text);
    json.Add("],\"meshes\":["), json.Add(meshes.text);
    json.Add("],\"materials\":["), json.Add(materials.text);
    json.Add("],\"accessors\":["), json.Add(accessors.text);
    json.Add("],\"bufferViews\":["), json.Add(views.text);
    json.Add("],\"buffers\":[{\"byteLength\":"), json.Add(offset), json.Add("}]}");
  } else {
    json.Add("}]}");
  }
  json.text.resize(Padded(json.text.size()), ' ');
  layout.binLength = offset;
  return layout;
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

void WriteWord(OutputWriter& out, std::uint32_t word) {
  WriteBytes(out, &word, 4);  // little-endian, as GLB stores it (checked in number_format.h)
}

void WritePadding(OutputWriter& out, std::uint64_t size) {
  const char zeros[4] = {};
  WriteBytes(out, zeros, static_cast<std::size_t>(Padded(size) - size));
}

void WriteIndices(OutputWriter& out, const MeshLayer& layer,
                  const std::vector<std::uint32_t>& indices) {
  if (IndexSize(layer) == 4) {
    WriteBytes(out, indices.data(), 4 * indices.size());
    return;
  }
  for (const std::uint32_t index : indices) {
    const auto narrow = static_cast<std::uint16_t>(index);
    char* at = ReserveText(out, 2);
    std::memcpy(at, &narrow, 2);
    CommitText(out, at + 2);
  }
  WritePadding(out, 2 * indices.size());
}

}  // namespace

bool WriteGlb(const MeshModel& model, OutputWriter& glb, std::string_view generator) {
  const Layout layout = MakeLayout(model, generator);
  const std::uint64_t json_length = layout.json.text.size();
  const std::uint64_t bin_part = layout.binLength > 0 ? 8 + layout.binLength : 0;
  const std::uint64_t total = 12 + 8 + json_length + bin_part;
  if (total > std::numeric_limits<std::uint32_t>::max()) return false;
  WriteWord(glb, kMagic);
  WriteWord(glb, 2);
  WriteWord(glb, static_cast<std::uint32_t>(total));
  WriteWord(glb, static_cast<std::uint32_t>(json_length));
  WriteWord(glb, kJsonChunk);
  WriteBytes(glb, layout.json.text.data(), layout.json.text.size());
  if (bin_part == 0) return true;
  WriteWord(glb, static_cast<std::uint32_t>(layout.binLength));
  WriteWord(glb, kBinChunk);
  for (const MeshLayer& layer : model.layers) {
    if (!HasMesh(layer)) continue;
    for (const EntityPoint& position : layer.positions) {
      const EntityPoint p = YUp(position);
      const float xyz[3] = {p.x, p.y, p.z};
      char* at = ReserveText(glb, sizeof xyz);
      std::memcpy(at, xyz, sizeof xyz);
      CommitText(glb, at + sizeof xyz);
    }
    WriteIndices(glb, layer, layer.triangles);
    WriteIndices(glb, layer, layer.segments);
  }
  return true;
}

}  // namespace quelmor
