#include "mesh/obj_writer.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/number_format.h"
#include "base/plain_text.h"
#include "mesh/colour_text.h"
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

void WriteText(OutputWriter& out, std::string_view text) {
  WriteBytes(out, text.data(), text.size());
}

void WriteLayerLine(OutputWriter& out, std::string_view head, std::int64_t name) {
  char* at = Put(ReserveText(out, kMostLine), head);
  at = FormatDecimal(at, name);
  *at++ = '\n';
  CommitText(out, at);
}

// The texts of a layer's indices among the whole file's, from `first`: a layer's `f` and `l`
// lines name each of its positions three or four times, so each index's text is made once, by
// stepping one counter, into a word (its digits, then their count in the last byte) that a line
// copies. Only for indices of at most 7 digits; the plain build (QUELMOR_PLAIN_TEXT) formats each
// index where it is written.
constexpr std::uint64_t kMostWordIndex = 9'999'999;
constexpr std::uint64_t kCountByte = std::uint64_t{0xFF} << 56;

bool MakeIndexTexts(std::uint64_t first, std::size_t count, std::vector<std::uint64_t>& texts) {
  if (kPlainText || first + count > kMostWordIndex + 1) return false;
  texts.resize(count);
  DecimalCounter counter = DecimalText(static_cast<std::int64_t>(first));
  for (std::size_t i = 0; i < count; ++i) {
    texts[i] = (counter.words[0] & ~kCountByte) | std::uint64_t{counter.length} << 56;
    StepDecimalCounter(counter);
  }
  return true;
}

// The lines of `kind`, `per` indices to a line, from the texts made or, without them, formatted
// one by one.
void WriteIndexLines(OutputWriter& out, char kind, const std::uint32_t* indices, std::size_t count,
                     std::size_t per, std::uint64_t first, const std::uint64_t* texts) {
  for (std::size_t i = 0; i + per <= count; i += per) {
    char* at = ReserveText(out, kMostLine);
    *at++ = kind;
    for (std::size_t k = 0; k < per; ++k) {
      *at++ = ' ';
      if (texts != nullptr) {
        const std::uint64_t text = texts[indices[i + k]];
        std::memcpy(at, &text, 8);  // its count lies past the end
        at += text >> 56;
      } else {
        at = FormatIndex(at, first + indices[i + k]);
      }
    }
    *at++ = '\n';
    CommitText(out, at);
  }
}

}  // namespace

void WriteObjHead(OutputWriter& obj, std::string_view library, std::string_view generator) {
  WriteText(obj, "# ");
  WriteText(obj, generator);
  WriteText(obj, ": the drawing's faces and lines, Y up, one drawing unit per unit\nmtllib ");
  WriteText(obj, library);
  WriteText(obj, "\n");
}

void WriteObjLayer(OutputWriter& obj, const MeshLayer& layer, std::uint64_t first,
                   std::vector<std::uint64_t>& index_texts) {
  if (!HasMesh(layer)) return;
  WriteLayerLine(obj, "o layer ", layer.name);
  WriteLayerLine(obj, "usemtl layer_", layer.name);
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
  const std::uint64_t* texts =
      MakeIndexTexts(first, layer.positions.size(), index_texts) ? index_texts.data() : nullptr;
  WriteIndexLines(obj, 'f', layer.triangles.data(), layer.triangles.size(), 3, first, texts);
  if (!layer.triangles.empty() && !layer.segments.empty()) {
    // The segments of a layer with faces too as a group of the same name: readers such as
    // three's make one kind of geometry per object or group, and would take the faces for
    // lines. A group starts no object in Blender's or assimp's reading.
    WriteLayerLine(obj, "g layer ", layer.name);
    WriteLayerLine(obj, "usemtl layer_", layer.name);
  }
  WriteIndexLines(obj, 'l', layer.segments.data(), layer.segments.size(), 2, first, texts);
}

void WriteObjLayers(OutputWriter& obj, const MeshModel& model, std::size_t begin, std::size_t end,
                    std::uint64_t first, std::vector<std::uint64_t>& index_texts) {
  for (std::size_t i = begin; i < end; ++i) {
    const MeshLayer& layer = model.layers[i];
    WriteObjLayer(obj, layer, first, index_texts);
    if (HasMesh(layer)) first += layer.positions.size();
  }
}

void WriteObj(const MeshModel& model, OutputWriter& obj, std::string_view library,
              std::string_view generator) {
  WriteObjHead(obj, library, generator);
  std::vector<std::uint64_t> index_texts;
  WriteObjLayers(obj, model, 0, model.layers.size(), 1, index_texts);
}

void WriteMtlHead(OutputWriter& mtl, std::string_view generator) {
  WriteText(mtl, "# ");
  WriteText(mtl, generator);
  WriteText(mtl, ": a material per layer, in the colour the page gives it\n");
}

void WriteMtlLayers(OutputWriter& mtl, const MeshModel& model, std::size_t begin, std::size_t end) {
  const ColourTexts texts = MakeColourTexts();
  for (std::size_t index = begin; index < end; ++index) {
    const MeshLayer& layer = model.layers[index];
    if (!HasMesh(layer)) continue;
    WriteLayerLine(mtl, "newmtl layer_", layer.name);
    const LayerRgb colour = LayerColour(static_cast<std::uint32_t>(index));
    char* at = Put(ReserveText(mtl, kMostLine), "Kd ");
    at = FormatChannel(at, colour.r, texts);
    *at++ = ' ';
    at = FormatChannel(at, colour.g, texts);
    *at++ = ' ';
    at = FormatChannel(at, colour.b, texts);
    *at++ = '\n';
    CommitText(mtl, at);
  }
}

void WriteMtl(const MeshModel& model, OutputWriter& mtl, std::string_view generator) {
  WriteMtlHead(mtl, generator);
  WriteMtlLayers(mtl, model, 0, model.layers.size());
}

}  // namespace quelmor
