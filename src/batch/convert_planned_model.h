// One model of a batch run: converted exactly as a single run converts it, into outputs that
// appear whole, under their own names, only once they are complete.
#ifndef QUELMOR_BATCH_CONVERT_PLANNED_MODEL_H_
#define QUELMOR_BATCH_CONVERT_PLANNED_MODEL_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_plan.h"
#include "batch/entity_counts.h"
#include "io/atomic_output.h"
#include "io/write_behind.h"
#include "mesh/mesh_model.h"
#include "model/convert_model.h"

namespace quelmor {

struct WrittenOutput {
  std::string kind;  // "drawing", "glb", "obj", "mtl", "stl", "trace" or "listing"
  std::string path;
  std::uint64_t bytes = 0;
};

// An output written whole under a temporary name, until it is put in place.
struct WaitingOutput {
  std::string temporaryPath;
  std::string finalPath;
};

struct ModelResult {
  bool converted = false;  // its outputs are in place
  std::string message;     // why it was not, without a line end
  EntityCounts counts;
  std::uint64_t unrecognisedPositions = 0;
  bool meshes = false;  // a mesh was asked for: `meshCounts` holds its triangles and segments
  bool stl = false;     // an STL among them
  MeshCounts meshCounts;
  std::vector<WrittenOutput> outputs;  // those in place after the run, or waiting to be
  std::vector<WaitingOutput> waiting;  // by output: written, not in place yet
  double seconds = 0;
};

// A failure as a batch line gives it: the single run's message (without its line end), the
// system's cause, and the file it failed on: "cannot open outputfile: permission denied:
// out/x.dxf".
std::string FailureMessage(const char* message, const std::string& cause, const std::string& path);

// Writes every output of the model under a temporary name: when all were written, they wait
// in `waiting` for CommitOutputs; otherwise none is left and `message` says why. `behind`, when
// not null, is the job's writing thread, which then writes the drawing, the listing and the
// trace, and the meshes are made and written beside the conversion by up to `processors`
// threads (the job's share of them); `reached`, when not null, is kept at how far the model has
// been read.
ModelResult ConvertPlannedModel(const PlannedModel& planned, TemporaryFiles& temporary_files,
                                WriteBehind* behind, unsigned processors, bool count_layers,
                                std::atomic<std::uint64_t>* reached = nullptr);

// Puts the waiting outputs in place, one by one, and the model is converted; when one cannot
// be, those after it are removed, and the model failed. A step of its own, so that the batch
// can make it one with recording the model as finished, which an interruption cannot split.
void CommitOutputs(ModelResult& result, TemporaryFiles& temporary_files);

// A job writes the outputs of a model from this size on through a thread of its own, which
// brought a batch of large models close to the time of copying their drawings; a small model's
// outputs go in one or two pieces, and handing them over cost more than it gained
// (bench/RESULTS.md, "the batch mode within the floor on large models").
inline constexpr std::uint64_t kWriteBehindFrom = 1024 * 1024;
// Its chunks: as large as the conversion's writes, and more of them gained nothing.
inline constexpr std::size_t kChunksBehind = 4;
inline constexpr std::size_t kChunkBehindSize = BufferSizes{}.output;

}  // namespace quelmor

#endif  // QUELMOR_BATCH_CONVERT_PLANNED_MODEL_H_
