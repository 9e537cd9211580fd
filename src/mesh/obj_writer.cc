#include "mesh/obj_writer.h"

#include <cstdint>
#include <cstring>

#include "base/number_format.h"
#include "mesh/layer_colour.h"
#include "mesh/mesh_text.h"

namespace quelmor {

namespace {

// The longest line but those of names: "v " and three numbers, or "f " and three indices.
inline constexpr std::size_t kMostLine = 4 * kMostNumber;
static_assert(kMostLine <= kMinOutputCapacity && kMaxDecimalLength <= kMostNumber);

char* Put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Text of any length, such as a long name, in pieces that fit the writer's buffer.
void WriteText(OutputWriter& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t piece = text.size() < kMinOutputCapacity ? text.size() : kMinOutputCapacity;
    CommitText(out, Put(ReserveText(out, piece), text.substr(0, piece)));
    text.remove_prefix(piece);
  }
}

void WriteLayerLine(OutputWriter& out, std::string_view head, const MeshLayer& layer) {
  char* at = Put(ReserveText(out, kMostLine), head);
  at = FormatDecimal(at, layer.name);
  *at++ = '\n';
  CommitText(out, at);
}

// Indices of a layer's positions among the whole file's, from 1, `per` to a line.
void WriteIndexLines(OutputWriter& out, char kind, const LayerList<std::uint32_t>& indices,
                     std::size_t per, std::uint64_t first) {
  for (std::size_t i = 0; i + per <= indices.size(); i += per) {
    char* at = ReserveText(out, kMostLine);
    *at++ = kind;
    for (std::size_t k = 0; k < per; ++k) {
      *at++ = ' ';
      at = FormatIndex(at, first + indices[i + k]);
    }
    *at++ = '\n';
    CommitText(out, at);
  }
}

}  // namespace

void WriteObj(const MeshModel& model, OutputWriter& obj, std::string_view library,
              std::string_view generator) {
  WriteText(obj, "# ");
  WriteText(obj, generator);
  WriteText(obj, ": the drawing's faces and lines, Y up, one drawing unit per unit\nmtllib ");
  WriteText(obj, library);
  WriteText(obj, "\n");
  std::uint64_t first = 1;
  for (const MeshLayer& layer : model.layers) {
    if (!HasMesh(layer)) continue;
    WriteLayerLine(obj, "o layer ", layer);
    WriteLayerLine(obj, "usemtl layer_", layer);
    for (const EntityPoint& position : layer.positions) {
      const EntityPoint p = YUp(position);
      char* at = Put(ReserveText(obj, kMostLine), "v ");
      at = FormatNumber(at, p.x);
      *at++ = ' ';
      at = FormatNumber(at, p.y);
      *at++ = ' ';
      at = FormatNumber(at, p.z);
      *at++ = '\n';
      CommitText(obj, at);
    }
    WriteIndexLines(obj, 'f', layer.triangles, 3, first);
    if (!layer.triangles.empty() && !layer.segments.empty()) {
      // The segments of a layer with faces too as a group of the same name: readers such as
      // three's make one kind of geometry per object or group, and would take the faces for
      // lines. A group starts no object in Blender's or assimp's reading.
      WriteLayerLine(obj, "g layer ", layer);
      WriteLayerLine(obj, "usemtl layer_", layer);
    }
    WriteIndexLines(obj, 'l', layer.segments, 2, first);
    first += layer.positions.size();
  }
}

void WriteMtl(const MeshModel& model, OutputWriter& mtl, std::string_view generator) {
  WriteText(mtl, "# ");
  WriteText(mtl, generator);
  WriteText(mtl, ": a material per layer, in the colour the page gives it\n");
  for (std::uint32_t index = 0; index < model.layers.size(); ++index) {
    const MeshLayer& layer = model.layers[index];
    if (!HasMesh(layer)) continue;
    WriteLayerLine(mtl, "newmtl layer_", layer);
    const LayerRgb colour = LayerColour(index);
    char* at = Put(ReserveText(mtl, kMostLine), "Kd ");
    at = FormatNumber(at, colour.r);
    *at++ = ' ';
    at = FormatNumber(at, colour.g);
    *at++ = ' ';
    at = FormatNumber(at, colour.b);
    *at++ = '\n';
    CommitText(mtl, at);
  }
}

}  // namespace quelmor
