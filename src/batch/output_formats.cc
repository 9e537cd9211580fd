/*
 * Reads the list name by name into a local set and copies that to the caller only after the last
 * name, so a failed parse leaves `*formats` as it was.
 */
#include "batch/output_formats.h"

namespace quelmor {

bool ParseOutputFormats(std::string_view list, OutputFormats* formats, std::string* error) {
  // The drawing is on by default, so it is cleared first: "obj" alone then asks for no drawing,
  // and a first "dxf" isn't taken for a repeat.
  OutputFormats named{.dxf = false};
  if (list.empty()) {
    *error = "--format: needs a list of formats (dxf, glb, obj, stl)";
    return false;
  }
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    bool* flag = nullptr;
    if (name == "dxf") flag = &named.dxf;
    if (name == "glb") flag = &named.glb;
    if (name == "obj") flag = &named.obj;
    if (name == "stl") flag = &named.stl;
    if (name.empty()) {
      *error = "--format: an empty name in the list (the formats are dxf, glb, obj, stl)";
      return false;
    }
    if (flag == nullptr) {
      *error = "--format: no format named " + std::string(name) + " (dxf, glb, obj, stl)";
      return false;
    }
    if (*flag) {
      *error = "--format: " + std::string(name) + " is named twice";
      return false;
    }
    *flag = true;
    if (comma == std::string_view::npos) break;
    // After a trailing comma, as in "glb,", the list is now empty and the next round refuses the
    // empty name.
    list.remove_prefix(comma + 1);
  }
  *formats = named;
  return true;
}

}  // namespace quelmor
