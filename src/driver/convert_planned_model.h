// One model of a batch run: converted exactly as a single run converts it, into outputs that
// appear whole, under their own names, only once they are complete.
#ifndef QUELMOR_DRIVER_CONVERT_PLANNED_MODEL_H_
#define QUELMOR_DRIVER_CONVERT_PLANNED_MODEL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "driver/atomic_output.h"
#include "driver/batch_plan.h"
#include "driver/entity_counts.h"
#include "driver/mesh_outputs.h"
#include "driver/write_behind.h"

namespace quelmor {

struct WrittenOutput {
  std::string kind;  // "drawing", "glb", "obj", "mtl", "stl", "trace" or "listing"
  std::string path;
  std::uint64_t bytes = 0;
};

struct ModelResult {
  bool converted = false;
  std::string message;  // why it was not, without a line end
  EntityCounts counts;
  std::uint64_t unrecognisedPositions = 0;
  bool meshes = false;  // a mesh was asked for: `meshCounts` holds its triangles and segments
  bool stl = false;     // an STL among them
  MeshCounts meshCounts;
  std::vector<WrittenOutput> outputs;  // those in place after the run
  double seconds = 0;
};

// A failure as a batch line gives it: the single run's message (without its line end), the
// system's cause, and the file it failed on: "cannot open outputfile: permission denied:
// out/x.dxf".
std::string FailureMessage(const char* message, const std::string& cause, const std::string& path);

// `behind`, when not null, is the job's writing thread, which then writes every output.
ModelResult ConvertPlannedModel(const PlannedModel& planned, TemporaryFiles& temporary_files,
                                WriteBehind* behind, bool count_layers);

}  // namespace quelmor

#endif  // QUELMOR_DRIVER_CONVERT_PLANNED_MODEL_H_
