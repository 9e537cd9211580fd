// The kinds of output a batch run writes for each model (--format): the drawing and the meshes.
#ifndef QUELMOR_BATCH_OUTPUT_FORMATS_H_
#define QUELMOR_BATCH_OUTPUT_FORMATS_H_

#include <string>
#include <string_view>

namespace quelmor {

struct OutputFormats {
  bool dxf = true;
  bool glb = false;
  bool obj = false;  // with its material library, NAME.mtl
  bool stl = false;

  bool operator==(const OutputFormats&) const = default;
};

inline bool WantsMeshes(const OutputFormats& formats) {
  return formats.glb || formats.obj || formats.stl;
}

// A comma-separated list of dxf, glb, obj and stl. False with `*error` set, a one-line text
// that names the fault, for an empty list, an empty, unknown or repeated name.
bool ParseOutputFormats(std::string_view list, OutputFormats* formats, std::string* error);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_OUTPUT_FORMATS_H_
