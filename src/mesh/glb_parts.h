// The GLB as a list of parts, each made from the finished layers alone: the header with the
// JSON's head, runs of a section's entries, the JSON's tail with the binary chunk's header, and
// runs of the positions and of the indices, a run cut within a layer where the layer is longer
// than a part. Written one after the other they are the whole file; a front end with several
// threads can make them apart and hand them to the file in order (batch/file_stretches.h).
#ifndef QUELMOR_MESH_GLB_PARTS_H_
#define QUELMOR_MESH_GLB_PARTS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/output_writer.h"
#include "mesh/glb_json.h"
#include "mesh/glb_writer.h"
#include "mesh/mesh_model.h"

namespace quelmor {

// About this many bytes a part: a dense model's GLB of 21 MiB in some forty.
inline constexpr std::uint64_t kGlbPartBytes = 512 * 1024;

enum class GlbPartKind : std::uint8_t {
  kHead,       // the file's header and the JSON's head
  kJson,       // a section's entries for placed layers [begin, end)
  kTail,       // the JSON's tail and padding, and the binary chunk's header
  kPositions,  // positions
  kIndices,    // the indices of the triangles, then of the segments, each list padded
};

// A run of items (positions or indices) goes from item `from` of placed layer `begin` to the
// item before `to` of placed layer `end - 1`, the layers between whole.
struct GlbPart {
  GlbPartKind kind = GlbPartKind::kHead;
  GlbJsonPart section = GlbJsonPart::kHead;  // of kJson
  std::size_t begin = 0;
  std::size_t end = 0;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

struct GlbPlan {
  std::vector<GlbLayer> placed{};
  GlbViews views{};
  std::string_view generator{};
  // The header holds the file's lengths, from the JSON measured first; otherwise zeros, and the
  // tail gives them.
  bool measured = true;
  std::uint64_t jsonSize = 0;  // when measured
  std::vector<GlbPart> parts{};
};

// Places the layers and cuts the file into parts of about `part_bytes`; false, with no part, when
// the meshes would not fit in a GLB (4 GiB in all). Unless `lengths_later` (the file can be
// written again at kGlbLengthsAt), and in the plain build, the JSON is measured first; it is
// also when the file could reach 4 GiB whatever the JSON's length.
bool PlanGlb(GlbPlan& plan, const MeshModel& model, std::string_view generator, bool lengths_later,
             std::uint64_t part_bytes = kGlbPartBytes);

// Writes `part` into `out` and returns the number of its bytes. `before`: the file's bytes before
// it, which the tail pads the JSON by; the tail also puts the file's lengths into `*lengths`
// when it is not null.
std::uint64_t WriteGlbPart(const GlbPlan& plan, const GlbPart& part, OutputWriter& out,
                           std::uint64_t before, GlbLengths* lengths);

}  // namespace quelmor

#endif  // QUELMOR_MESH_GLB_PARTS_H_
