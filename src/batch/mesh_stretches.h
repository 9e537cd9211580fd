// The files of the meshes grouped by layer as stretches (batch/file_stretches.h), so that a large
// model's GLB, OBJ and MTL are written by several threads at once, each file byte for byte the
// one writer's: the GLB in its parts (mesh/glb_parts.h); the OBJ in runs of layers of about the
// same text, each of which depends only on its layers and the count of positions before it; the
// MTL in runs of layers.
#ifndef QUELMOR_BATCH_MESH_STRETCHES_H_
#define QUELMOR_BATCH_MESH_STRETCHES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "batch/file_stretches.h"
#include "mesh/glb_parts.h"
#include "mesh/mesh_model.h"

namespace quelmor {

// The positions and indices of an OBJ's stretch: some 600 KiB of a dense model's text.
inline constexpr std::size_t kStretchItems = 65536;

struct ObjStretch {
  std::size_t begin = 0;  // its layers
  std::size_t end = 0;
  std::uint64_t first = 1;  // the index of its first position in the whole file
};

struct ObjJob {
  const MeshModel* model = nullptr;
  std::string_view library;
  std::string_view generator;
  std::vector<ObjStretch> stretches;
};

// Cuts the model's layers into stretches of about `items` positions and indices each (at least
// one layer each; one stretch for a model without layers, for the head).
void PlanObjStretches(ObjJob& obj, const MeshModel& model, std::string_view library,
                      std::string_view generator, std::size_t items = kStretchItems);

void AddObjStretches(FileStretches& into, std::size_t file, const ObjJob& obj);

struct GlbJob {
  GlbPlan plan{};
  GlbLengths* lengths = nullptr;  // the file's lengths go there, when not null
};

// The GLB's parts, its tail made in its turn: it pads the JSON by the length before it.
void AddGlbStretches(FileStretches& into, std::size_t file, const GlbJob& glb);

// The MTL's layers a stretch: some 140 KiB of text.
inline constexpr std::size_t kMtlStretchLayers = 2048;

struct MtlJob {
  const MeshModel* model = nullptr;
  std::string_view generator;
  std::size_t layers = kMtlStretchLayers;  // a stretch
};

void AddMtlStretches(FileStretches& into, std::size_t file, const MtlJob& mtl);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_MESH_STRETCHES_H_
