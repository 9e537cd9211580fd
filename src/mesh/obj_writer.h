// The Wavefront OBJ of a drawing's meshes and its material library: per layer with anything kept,
// an object `layer N` with the material `layer_N`, its welded positions as `v` lines (Y up), its
// triangles as `f` lines and its segments as `l` lines (in a group `layer N` of their own when
// the layer has faces too), in the order of the layers' first entities. The library gives each
// material the colour the page gives its layer. The OBJ is a head and then each layer's text in
// turn, which depends on nothing but the layer and the count of positions before it: stretches of
// layers may be written apart and put together.
#ifndef QUELMOR_MESH_OBJ_WRITER_H_
#define QUELMOR_MESH_OBJ_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/output_writer.h"
#include "mesh/mesh_model.h"

namespace quelmor {

// Whether a layer gets an object and a material: whether it kept a triangle or a segment.
inline bool HasMesh(const MeshLayer& layer) {
  return !layer.triangles.empty() || !layer.segments.empty();
}

// `library` is the MTL's file name as the OBJ names it (beside it); `generator` names the writer
// in the first line ("quelmor 1.0.0").
void WriteObj(const MeshModel& model, OutputWriter& obj, std::string_view library,
              std::string_view generator);
void WriteMtl(const MeshModel& model, OutputWriter& mtl, std::string_view generator);

// The OBJ's pieces, in the order above: the head, then each layer with the 1-based index in the
// whole file of its first position (1 plus the positions of the layers with a mesh before it),
// or the layers from `begin` to `end`, `first` being that of the first of them. `index_texts` is
// room the writer reuses from layer to layer.
void WriteObjHead(OutputWriter& obj, std::string_view library, std::string_view generator);
void WriteObjLayer(OutputWriter& obj, const MeshLayer& layer, std::uint64_t first,
                   std::vector<std::uint64_t>& index_texts);
void WriteObjLayers(OutputWriter& obj, const MeshModel& model, std::size_t begin, std::size_t end,
                    std::uint64_t first, std::vector<std::uint64_t>& index_texts);

// The MTL's pieces: the head, then the materials of the layers from `begin` to `end`.
void WriteMtlHead(OutputWriter& mtl, std::string_view generator);
void WriteMtlLayers(OutputWriter& mtl, const MeshModel& model, std::size_t begin, std::size_t end);

}  // namespace quelmor

#endif  // QUELMOR_MESH_OBJ_WRITER_H_
