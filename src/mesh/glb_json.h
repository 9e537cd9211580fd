// The JSON chunk of the GLB: per layer with anything kept a node, a mesh and a material (node n
// has mesh n and material n) and its accessors (positions, then its triangles' and segments'
// indices as present), each a part of one of the two views. A view per accessor, as before,
// made the JSON a sixth longer, and the GLB a tenth (bench/RESULTS.md, "two views in the GLB").
// It grows with the layers (the dense benchmark's 64 MiB model has 70,000 of them, and 45 MiB
// of JSON), so it is never held whole: it is made twice, once to measure it for the header, once
// to write it.
#ifndef QUELMOR_MESH_GLB_JSON_H_
#define QUELMOR_MESH_GLB_JSON_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/output_writer.h"
#include "mesh/mesh_model.h"

namespace quelmor {

// An index of 16 bits holds a layer of at most this many positions: the largest value, 65535,
// means a restart of the primitive and is not allowed as an index.
inline constexpr std::size_t kMost16BitPositions = 65535;

inline std::size_t GlbIndexSize(const MeshLayer& layer) {
  return layer.positions.size() <= kMost16BitPositions ? 2 : 4;
}

inline std::uint64_t GlbPadded(std::uint64_t size) {
  return (size + 3) / 4 * 4;
}

// The binary chunk's two views: every layer's positions, then every layer's indices (their
// lengths in bytes).
struct GlbViews {
  std::uint64_t positions = 0;
  std::uint64_t indices = 0;
};

// A layer's place in the file: its first accessor and the offsets of its positions and of its
// indices in their views.
struct GlbLayer {
  const MeshLayer* layer = nullptr;
  std::uint32_t colour = 0;  // the layer's place among all the drawing's layers
  std::uint64_t accessor = 0;
  std::uint64_t positionsAt = 0;
  std::uint64_t trianglesAt = 0;
  std::uint64_t segmentsAt = 0;
};

// The JSON's length at most, for `layers` placed layers: no entry of a layer in a section (the
// scene's node list and five others) nor any of the rest is longer than a fixed bound.
std::uint64_t MostGlbJson(std::size_t layers, std::string_view generator);

// The JSON's parts, in their order: the asset and the scene's head; per section the entries of
// any run of placed layers, the first of them opening it (the scene's nodes, the nodes, meshes,
// materials and accessors); the views and the rest. Each is made from the placed layers alone,
// so that the parts of a large model can be made apart and put together in order.
enum class GlbJsonPart : std::uint8_t {
  kHead,
  kSceneNodes,
  kNodes,
  kMeshes,
  kMaterials,
  kAccessors,
  kTail
};
inline constexpr GlbJsonPart kGlbJsonParts[] = {
    GlbJsonPart::kHead,      GlbJsonPart::kSceneNodes, GlbJsonPart::kNodes, GlbJsonPart::kMeshes,
    GlbJsonPart::kMaterials, GlbJsonPart::kAccessors,  GlbJsonPart::kTail};

// Writes `part` for the placed layers [begin, end) (all of them for the head and the tail) into
// `out`, or only measures it when `out` is null; its length either way. Without placed layers
// the head and the tail are the whole JSON.
std::uint64_t WriteGlbJsonPart(OutputWriter* out, GlbJsonPart part,
                               const std::vector<GlbLayer>& placed, std::size_t begin,
                               std::size_t end, const GlbViews& views, std::string_view generator);

// Writes the JSON into `out`, or only measures it when `out` is null; its length either way.
std::uint64_t WriteGlbJson(OutputWriter* out, const std::vector<GlbLayer>& placed,
                           const GlbViews& views, std::string_view generator);

}  // namespace quelmor

#endif  // QUELMOR_MESH_GLB_JSON_H_
