#include "mesh/glb_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "base/plain_text.h"
#include "mesh/glb_json.h"
#include "mesh/mesh_text.h"
#include "mesh/obj_writer.h"

namespace quelmor {

namespace {

inline constexpr std::uint32_t kMagic = 0x46546C67;      // "glTF"
inline constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
inline constexpr std::uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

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

// Every layer's positions first, then every layer's indices, each list padded to four bytes:
// two views in all, one of each kind, which the accessors take their parts of.
std::vector<GlbLayer> Place(const MeshModel& model, GlbViews* views) {
  std::vector<GlbLayer> placed;
  placed.reserve(model.layers.size());  // grown by doubling, it touched twice the memory
  std::uint64_t positions = 0;
  std::uint64_t indices = 0;
  std::uint64_t accessor = 0;
  for (std::uint32_t index = 0; index < model.layers.size(); ++index) {
    const MeshLayer& layer = model.layers[index];
    if (!HasMesh(layer)) continue;
    GlbLayer p{.layer = &layer, .colour = index, .accessor = accessor, .positionsAt = positions};
    positions += 12 * std::uint64_t{layer.positions.size()};
    p.trianglesAt = indices;
    indices += GlbPadded(GlbIndexSize(layer) * layer.triangles.size());
    p.segmentsAt = indices;
    indices += GlbPadded(GlbIndexSize(layer) * layer.segments.size());
    accessor += 1U + (layer.triangles.empty() ? 0U : 1U) + (layer.segments.empty() ? 0U : 1U);
    placed.push_back(p);
  }
  *views = {.positions = positions, .indices = indices};
  return placed;
}

void WriteWord(OutputWriter& out, std::uint32_t word) {
  WriteBytes(out, &word, 4);  // little-endian, as GLB stores it (checked in number_format.h)
}

void WritePadding(OutputWriter& out, std::uint64_t size) {
  const char zeros[4] = {};
  WriteBytes(out, zeros, static_cast<std::size_t>(GlbPadded(size) - size));
}

// Values converted a block at a time into the writer's buffer.
inline constexpr std::size_t kBlock = kMinOutputCapacity / 12;

void WriteIndices(OutputWriter& out, const MeshLayer& layer,
                  const LayerList<std::uint32_t>& indices) {
  if (GlbIndexSize(layer) == 4) {
    WriteBytes(out, indices.data(), 4 * indices.size());
    return;
  }
  for (std::size_t first = 0; first < indices.size(); first += kBlock) {
    const std::size_t count = std::min(kBlock, indices.size() - first);
    char* at = ReserveText(out, 2 * count);
    // Narrowed into an array first, a loop the compiler turns into vector instructions, where
    // a copy of each index into the text was not.
    std::uint16_t narrow[kBlock];
    const std::uint32_t* from = indices.data() + first;
    for (std::size_t i = 0; i < count; ++i) narrow[i] = static_cast<std::uint16_t>(from[i]);
    std::memcpy(at, narrow, 2 * count);
    CommitText(out, at + 2 * count);
  }
  WritePadding(out, 2 * indices.size());
}

void WritePositions(OutputWriter& out, const LayerList<EntityPoint>& positions) {
  for (std::size_t first = 0; first < positions.size(); first += kBlock) {
    const std::size_t count = std::min(kBlock, positions.size() - first);
    char* at = ReserveText(out, 12 * count);
    // As the indices: turned into an array first, then copied into the text.
    float xyz[3 * kBlock];
    const EntityPoint* from = positions.data() + first;
    for (std::size_t i = 0; i < count; ++i) {
      const EntityPoint p = YUp(from[i]);
      xyz[3 * i] = p.x;
      xyz[3 * i + 1] = p.y;
      xyz[3 * i + 2] = p.z;
    }
    std::memcpy(at, xyz, 12 * count);
    CommitText(out, at + 12 * count);
  }
}

// The GLB, its JSON measured first; or, given `lengths` and when the file cannot reach 4 GiB
// whatever the JSON's length, with zeros for the two lengths. Given `lengths`, they go there
// either way.
bool WriteGlbFile(const MeshModel& model, OutputWriter& glb, std::string_view generator,
                  GlbLengths* lengths) {
  GlbViews views;
  const std::vector<GlbLayer> placed = Place(model, &views);
  const std::uint64_t bin_length = views.positions + views.indices;
  const std::uint64_t bin_part = bin_length > 0 ? 8 + bin_length : 0;
  const auto total_with = [&](std::uint64_t size) { return 12 + 8 + GlbPadded(size) + bin_part; };
  constexpr std::uint64_t kMostTotal = std::numeric_limits<std::uint32_t>::max();
  const bool measured = lengths == nullptr || kPlainText ||
                        total_with(MostGlbJson(placed.size(), generator)) > kMostTotal;
  std::uint64_t json_size = 0;
  if (measured) json_size = WriteGlbJson(nullptr, placed, views, generator);
  if (total_with(json_size) > kMostTotal) return false;
  WriteWord(glb, kMagic);
  WriteWord(glb, 2);
  WriteWord(glb, measured ? static_cast<std::uint32_t>(total_with(json_size)) : 0);
  WriteWord(glb, measured ? static_cast<std::uint32_t>(GlbPadded(json_size)) : 0);
  WriteWord(glb, kJsonChunk);
  const std::uint64_t written = WriteGlbJson(&glb, placed, views, generator);
  if (lengths != nullptr) {
    const std::uint32_t words[2] = {static_cast<std::uint32_t>(total_with(written)),
                                    static_cast<std::uint32_t>(GlbPadded(written))};
    std::memcpy(lengths->data(), words, 8);  // little-endian, as WriteWord
  }
  WriteBytes(glb, "   ", static_cast<std::size_t>(GlbPadded(written) - written));
  if (bin_part == 0) return true;
  WriteWord(glb, static_cast<std::uint32_t>(bin_length));
  WriteWord(glb, kBinChunk);
  for (const GlbLayer& p : placed) WritePositions(glb, p.layer->positions);
  for (const GlbLayer& p : placed) {
    WriteIndices(glb, *p.layer, p.layer->triangles);
    WriteIndices(glb, *p.layer, p.layer->segments);
  }
  return true;
}

}  // namespace

bool WriteGlb(const MeshModel& model, OutputWriter& glb, std::string_view generator) {
  return WriteGlbFile(model, glb, generator, nullptr);
}

bool WriteGlbOnce(const MeshModel& model, OutputWriter& glb, std::string_view generator,
                  GlbLengths* lengths) {
  return WriteGlbFile(model, glb, generator, lengths);
}

}  // namespace quelmor
