// The binary glTF 2.0 of a drawing's meshes: per layer with anything kept, a node `layer N` and
// its mesh, a TRIANGLES and a LINES primitive as present, both on one accessor of the layer's
// welded positions (Y up, with their bounds), indices of 16 bits where they fit and of 32 bits
// otherwise, and a double-sided material in the colour the page gives the layer. It is written
// in parts (mesh/glb_parts.h), its JSON measured first, never held whole.
#ifndef QUELMOR_MESH_GLB_WRITER_H_
#define QUELMOR_MESH_GLB_WRITER_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "base/output_writer.h"
#include "mesh/mesh_model.h"

namespace quelmor {

// False, with nothing written, when the meshes would not fit in a GLB (4 GiB in all).
// `generator` goes into asset.generator ("quelmor 1.0.0").
bool WriteGlb(const MeshModel& model, OutputWriter& glb, std::string_view generator);

// The GLB's two lengths (the file's and its JSON chunk's), which the header holds at
// kGlbLengthsAt: a GLB written in one pass, in parts (mesh/glb_parts.h) with its lengths given
// at the end, has zeros in their place.
inline constexpr std::uint64_t kGlbLengthsAt = 8;
using GlbLengths = std::array<char, 8>;

}  // namespace quelmor

#endif  // QUELMOR_MESH_GLB_WRITER_H_
