// The meshes of one model of a batch run: gathered while it converts (the STL written as it
// goes), the GLB, OBJ and MTL written from the layers at the end.
#ifndef QUELMOR_BATCH_MESH_OUTPUTS_H_
#define QUELMOR_BATCH_MESH_OUTPUTS_H_

#include <memory>
#include <string>

#include "base/output_writer.h"
#include "mesh/mesh_model.h"
#include "mesh/stl_stream.h"
#include "platform/platform.h"

namespace quelmor {

struct MeshOutputs {
  MeshModel model;
  std::unique_ptr<OutputWriter> stlWriter;  // when an STL is written
  StlStream stl;
  EntityObserver passedOn{};  // told of every entity too (the counts)
};

// Starts gathering: the layers when `keep_layers`, the STL into `stl_sink` when it writes.
void StartMeshes(MeshOutputs& meshes, bool keep_layers, ByteSink stl_sink,
                 EntityObserver passed_on);

// The observer of the conversion: the meshes, then `passed_on`.
EntityObserver ObserveMeshes(MeshOutputs& meshes);

// Hands the STL's last triangles to its sink; false when a write failed.
bool FlushStl(MeshOutputs& meshes);

// Puts the STL's header, with its count, at the start of `file`, after every other write to it.
bool FinishStl(const MeshOutputs& meshes, platform::File file);

// Writes the GLB, the OBJ (naming `library`, its MTL beside it) or the MTL into `sink`; false
// when that failed.
enum class GroupedMesh : std::uint8_t { kGlb, kObj, kMtl };
bool WriteGroupedMesh(const MeshOutputs& meshes, GroupedMesh kind, ByteSink sink,
                      const std::string& library);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_MESH_OUTPUTS_H_
