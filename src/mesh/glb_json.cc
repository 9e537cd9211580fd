#include "mesh/glb_json.h"

#include <algorithm>
#include <cstring>

#include "base/number_format.h"
#include "mesh/colour_text.h"
#include "mesh/layer_colour.h"
#include "mesh/mesh_text.h"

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

// The longest entry of one layer in any section: three views or accessors of a few numbers, six
// bounds, a name.
inline constexpr std::size_t kMostEntry = 1024;

// The JSON as it is made: each layer's entry of a section is put together in `entry`, then
// written or only counted in one piece. Written piece by piece instead, each name and number
// its own write into the writer's buffer, the GLB took markedly longer (bench/RESULTS.md, "The
// meshes' fast paths").
struct Json {
  OutputWriter* out = nullptr;  // null: only counted
  std::uint64_t size = 0;
  char entry[kMostEntry];
  char* at = entry;

  void Text(std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
  void Count(std::uint64_t value) { at = FormatDecimal(at, static_cast<std::int64_t>(value)); }
  void Value(double value) { at = FormatNumber(at, value); }
  void Channel(double value, const ColourTexts& texts) { at = FormatChannel(at, value, texts); }
  // Ends the entry: writes it, or counts it.
  void End() { Piece({entry, static_cast<std::size_t>(at - entry)}), at = entry; }
  void Piece(std::string_view piece) {
    size += piece.size();
    if (out != nullptr) WriteBytes(*out, piece.data(), piece.size());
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
  json.Text(",\"min\":["), json.Value(double{low.x}), json.Text(","), json.Value(double{low.y});
  json.Text(","), json.Value(double{low.z}), json.Text("],\"max\":[");
  json.Value(double{high.x}), json.Text(","), json.Value(double{high.y}), json.Text(",");
  json.Value(double{high.z}), json.Text("]");
}

void AddView(Json& json, std::uint64_t offset, std::uint64_t length, int target) {
  json.Text("{\"buffer\":0,\"byteOffset\":"), json.Count(offset);
  json.Text(",\"byteLength\":"), json.Count(length), json.Text(",\"target\":");
  json.Count(static_cast<std::uint64_t>(target)), json.Text("}");
}

// The views' numbers.
inline constexpr std::uint64_t kPositionsView = 0;
inline constexpr std::uint64_t kIndicesView = 1;

void AddIndices(Json& json, std::uint64_t offset, const MeshLayer& layer, std::size_t count) {
  json.Text(",{\"bufferView\":"), json.Count(kIndicesView), json.Text(",\"byteOffset\":");
  json.Count(offset), json.Text(",\"componentType\":");
  json.Count(GlbIndexSize(layer) == 2 ? kUnsignedShort : kUnsignedInt);
  json.Text(",\"count\":"), json.Count(count), json.Text(",\"type\":\"SCALAR\"}");
}

void AddPrimitive(Json& json, bool& first, const GlbLayer& p, std::uint64_t indices, int mode,
                  std::size_t material) {
  json.Text(first ? "{" : ",{");
  first = false;
  json.Text("\"attributes\":{\"POSITION\":"), json.Count(p.accessor), json.Text("},\"indices\":");
  json.Count(indices), json.Text(",\"material\":"), json.Count(material);
  json.Text(",\"mode\":"), json.Count(static_cast<std::uint64_t>(mode)), json.Text("}");
}

void AddName(Json& json, std::string_view head, const MeshLayer& layer) {
  json.Text(head);
  json.at = FormatDecimal(json.at, layer.name);
}

// Each section's entries for the placed layers [begin, end), the first one opening it.
void AddSceneNodes(Json& json, std::size_t begin, std::size_t end) {
  if (begin == 0) json.Text("\"nodes\":["), json.End();
  for (std::size_t n = begin; n < end; ++n) {
    if (n > 0) json.Text(",");
    json.Count(n), json.End();
  }
}

void AddNodes(Json& json, const std::vector<GlbLayer>& placed, std::size_t begin, std::size_t end) {
  if (begin == 0) json.Text("]}],\"nodes\":["), json.End();
  for (std::size_t n = begin; n < end; ++n) {
    AddName(json, n > 0 ? ",{\"name\":\"layer " : "{\"name\":\"layer ", *placed[n].layer);
    json.Text("\",\"mesh\":"), json.Count(n), json.Text("}"), json.End();
  }
}

void AddMeshes(Json& json, const std::vector<GlbLayer>& placed, std::size_t begin,
               std::size_t end) {
  if (begin == 0) json.Text("],\"meshes\":["), json.End();
  for (std::size_t n = begin; n < end; ++n) {
    const GlbLayer& p = placed[n];
    json.Text(n > 0 ? ",{\"primitives\":[" : "{\"primitives\":[");
    bool first = true;
    std::uint64_t indices = p.accessor + 1;
    if (!p.layer->triangles.empty()) AddPrimitive(json, first, p, indices++, kTriangles, n);
    if (!p.layer->segments.empty()) AddPrimitive(json, first, p, indices, kLines, n);
    json.Text("]}"), json.End();
  }
}

void AddMaterials(Json& json, const std::vector<GlbLayer>& placed, std::size_t begin,
                  std::size_t end) {
  if (begin == 0) json.Text("],\"materials\":["), json.End();
  const ColourTexts texts = MakeColourTexts();
  for (std::size_t n = begin; n < end; ++n) {
    const LayerRgb colour = LayerColour(placed[n].colour);
    AddName(json, n > 0 ? ",{\"name\":\"layer_" : "{\"name\":\"layer_", *placed[n].layer);
    json.Text("\",\"doubleSided\":true,\"pbrMetallicRoughness\":{\"baseColorFactor\":[");
    json.Channel(colour.r, texts), json.Text(","), json.Channel(colour.g, texts), json.Text(",");
    json.Channel(colour.b, texts), json.Text(",1],\"metallicFactor\":0}}"), json.End();
  }
}

void AddAccessors(Json& json, const std::vector<GlbLayer>& placed, std::size_t begin,
                  std::size_t end) {
  if (begin == 0) json.Text("],\"accessors\":["), json.End();
  for (std::size_t n = begin; n < end; ++n) {
    const GlbLayer& p = placed[n];
    json.Text(n > 0 ? ",{\"bufferView\":" : "{\"bufferView\":"), json.Count(kPositionsView);
    json.Text(",\"byteOffset\":"), json.Count(p.positionsAt);
    json.Text(",\"componentType\":"), json.Count(kFloat), json.Text(",\"count\":");
    json.Count(p.layer->positions.size()), json.Text(",\"type\":\"VEC3\"");
    AddBounds(json, *p.layer);
    json.Text("}");
    if (!p.layer->triangles.empty()) {
      AddIndices(json, p.trianglesAt, *p.layer, p.layer->triangles.size());
    }
    if (!p.layer->segments.empty()) {
      AddIndices(json, p.segmentsAt, *p.layer, p.layer->segments.size());
    }
    json.End();
  }
}

// The positions' view, then the indices' (a layer with a mesh has both). The positions' view,
// shared by several accessors of vertices, names its stride, as glTF asks; a view of indices
// must not.
void AddViews(Json& json, const GlbViews& views) {
  json.Text("],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":");
  json.Count(views.positions), json.Text(",\"byteStride\":12,\"target\":");
  json.Count(kArrayBuffer), json.Text("},");
  AddView(json, views.positions, views.indices, kElementArrayBuffer);
  json.End();
}

}  // namespace

std::uint64_t MostGlbJson(std::size_t layers, std::string_view generator) {
  // Two entries per layer in the first section, one in each of the other three; the views and
  // the rest, and the asset's pieces, within one bound beside the generator (a bound with room
  // to spare: it counts six sections of entries).
  constexpr std::uint64_t kSections = 6;
  return kMostEntry * (2 + kSections * (1 + std::uint64_t{layers})) + generator.size();
}

std::uint64_t WriteGlbJsonPart(OutputWriter* out, GlbJsonPart part,
                               const std::vector<GlbLayer>& placed, std::size_t begin,
                               std::size_t end, const GlbViews& views, std::string_view generator) {
  Json json;
  json.out = out;
  const bool section = part != GlbJsonPart::kHead && part != GlbJsonPart::kTail;
  if (section && placed.empty()) return 0;
  switch (part) {
    case GlbJsonPart::kHead:
      json.Piece("{\"asset\":{\"version\":\"2.0\",\"generator\":\"");
      json.Piece(generator);
      json.Piece("\"},\"scene\":0,\"scenes\":[{");
      break;
    case GlbJsonPart::kSceneNodes:
      AddSceneNodes(json, begin, end);
      break;
    case GlbJsonPart::kNodes:
      AddNodes(json, placed, begin, end);
      break;
    case GlbJsonPart::kMeshes:
      AddMeshes(json, placed, begin, end);
      break;
    case GlbJsonPart::kMaterials:
      AddMaterials(json, placed, begin, end);
      break;
    case GlbJsonPart::kAccessors:
      AddAccessors(json, placed, begin, end);
      break;
    case GlbJsonPart::kTail:
      if (placed.empty()) {
        json.Piece("}]}");
        break;
      }
      AddViews(json, views);
      json.Text("],\"buffers\":[{\"byteLength\":"), json.Count(views.positions + views.indices);
      json.Text("}]}");
      json.End();
      break;
  }
  return json.size;
}

std::uint64_t WriteGlbJson(OutputWriter* out, const std::vector<GlbLayer>& placed,
                           const GlbViews& views, std::string_view generator) {
  std::uint64_t size = 0;
  for (const GlbJsonPart part : kGlbJsonParts) {
    size += WriteGlbJsonPart(out, part, placed, 0, placed.size(), views, generator);
  }
  return size;
}

}  // namespace quelmor
