// The meshes of one model of a batch run: gathered while it converts (the STL written as it
// goes), the GLB, OBJ and MTL written from the layers at the end. For a large model both run
// beside the conversion's own work: the gathering on a thread of its own (batch/entity_thread.h),
// and the GLB, MTL and OBJ in stretches that the job's thread and one to three beside it share,
// as the processors allow (batch/mesh_stretches.h); the plain build (QUELMOR_PLAIN_TEXT) does all
// of it on the job's thread, one after the other. Each file's bytes are the same either way.
#ifndef QUELMOR_BATCH_MESH_OUTPUTS_H_
#define QUELMOR_BATCH_MESH_OUTPUTS_H_

#include <memory>
#include <string>

#include "base/output_writer.h"
#include "base/plain_text.h"
#include "batch/entity_thread.h"
#include "batch/ready_blocks.h"
#include "mesh/glb_writer.h"
#include "mesh/mesh_model.h"
#include "mesh/stl_stream.h"
#include "platform/platform.h"

namespace quelmor {

// The most threads that share the stretches of the grouped meshes: each file takes its stretches
// in turn, and with more threads its writes were the end's longer part (bench/RESULTS.md, "the
// end on the spare processors").
inline constexpr unsigned kMostMeshWriters = 4;

// Whether StartMeshes, given `processors`, makes the meshes beside the conversion.
inline bool MakesMeshesBeside(unsigned processors) {
  return processors >= 2 && !kPlainText;
}

struct MeshOutputs {
  MeshModel model;
  std::unique_ptr<OutputWriter> stlWriter;  // when an STL is written
  StlStream stl;
  EntityObserver passedOn{};  // told of every entity too (the counts), where the meshes are
  bool beside = false;        // the work runs beside the conversion's
  unsigned writers = 1;       // the threads that share the grouped meshes' stretches
  GlbLengths glbLengths{};    // what FinishGlb puts into the GLB's header
  std::unique_ptr<EntityThread> thread;
  std::unique_ptr<ReadyBlocks> blocks;  // the layers' blocks, made ready ahead when beside
};

// Starts gathering: the layers when `keep_layers`, the STL into `stl_sink` when it writes.
// `processors`: those the model may keep busy; with two or more, the gathering runs on a thread
// of its own and the grouped meshes are written by as many threads (up to kMostMeshWriters).
// Returns the conversion's observer: the meshes, and `passed_on`.
EntityObserver StartMeshes(MeshOutputs& meshes, bool keep_layers, ByteSink stl_sink,
                           EntityObserver passed_on, unsigned processors);

// Returns once every entity is gathered, the STL's last triangles handed to its sink; false
// when a write of the STL failed.
bool FinishGathering(MeshOutputs& meshes);

// Puts the STL's header, with its count, at the start of `file`, after every other write to it.
bool FinishStl(const MeshOutputs& meshes, platform::File file);

// The sinks of the meshes grouped by layer; one without a write function is not asked for.
struct GroupedSinks {
  ByteSink glb{};
  ByteSink obj{};
  ByteSink mtl{};
};

// Writes the GLB, the OBJ (naming `library`, its MTL beside it) and the MTL asked for, once the
// gathering is finished; false when one failed.
bool WriteGroupedMeshes(MeshOutputs& meshes, const GroupedSinks& sinks, const std::string& library);

// Puts the GLB's lengths into its header in `file`, after every other write to it.
bool FinishGlb(const MeshOutputs& meshes, platform::File file);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_MESH_OUTPUTS_H_
