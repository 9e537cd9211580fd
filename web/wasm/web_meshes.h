// The page's meshes, made by the command line's own writers in a pass of their own over the model,
// when the page first needs them: the STL as the conversion goes, the GLB, OBJ and MTL from the
// layers once it is over, each handed to the page as an output of its own. The drawing's pass
// only counts what the meshes would hold (what the page says of them before they are made). The
// STL's header, whose count is known only at the end, is not written first and replaced (the page
// cannot go back in an output handed on): the page puts it before the triangles.
#ifndef QUELMOR_WEB_WASM_WEB_MESHES_H_
#define QUELMOR_WEB_WASM_WEB_MESHES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/output_writer.h"
#include "mesh/mesh_model.h"
#include "mesh/stl_stream.h"

namespace quelmor::web {

// What the layers may hold of the page's memory, so that with the lists' growth they stay well
// inside the converter's 2 GiB: past it the page lets the layers go and makes no GLB, OBJ or MTL
// for that model, rather than fail the whole conversion, drawing included. The STL, written as
// the conversion goes, is made still.
inline constexpr std::uint64_t kLayerBudget = std::uint64_t{1} << 30;

struct WebMeshes {
  MeshModel model;
  std::uint64_t layerBudget = kLayerBudget;
  std::uint64_t mostGrowth = 0;  // what the layers may have grown by since they were measured
  bool layersHeld = true;  // the layers stayed within the budget: the GLB, OBJ and MTL are made
  std::unique_ptr<OutputWriter> stlWriter;
  StlStream stl;
  EntityObserver passedOn{};  // told of every entity too (the view)
  std::array<char, kStlHeaderSize> stlHeader{};
  bool glbFits = true;
};

// The bytes that the layers hold, their lists' capacities.
std::uint64_t LayerBytes(const MeshModel& model);

// What a mesh writer names in its output: "quelmor" and the build's version.
std::string_view MeshGenerator();

// Starts counting the triangles and segments by the rule, kept and dropped, with no layer kept
// and no STL written: the drawing's pass.
void CountWebMeshes(WebMeshes& meshes, EntityObserver passed_on);

// Starts gathering, the STL's triangles into `stl` (in pieces of `buffer` bytes), and the
// layers for the GLB and the OBJ.
void StartWebMeshes(WebMeshes& meshes, ByteSink stl, std::size_t buffer, EntityObserver passed_on);

// The observer of the conversion: the meshes, then `passed_on`.
EntityObserver ObserveWebMeshes(WebMeshes& meshes);

// After the conversion: the STL's last triangles and its header, then the GLB, the OBJ (which
// names `library`, its MTL) and the MTL, each into its sink in turn (nothing into these three
// when the layers outgrew the budget); the layers are let go.
void FinishWebMeshes(WebMeshes& meshes, ByteSink glb, ByteSink obj, ByteSink mtl,
                     std::string_view library, std::size_t buffer);

}  // namespace quelmor::web

#endif  // QUELMOR_WEB_WASM_WEB_MESHES_H_
