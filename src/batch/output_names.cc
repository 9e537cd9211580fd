/*
 * Works out the drawing's path first, even when no drawing is asked for, because NameOutputs cuts
 * the common stem of the other outputs from it. Outputs that are not asked for keep the value they
 * had in `planned`.
 */
#include "batch/output_names.h"

#include "model/output_name.h"

namespace quelmor {

std::string BatchDrawingName(const std::string& model_path, const std::string& output_dir,
                             const std::string& relative_dir, bool full_names,
                             const PathRules& rules) {
  // Where the file name begins; what precedes it keeps its closing separator, so JoinPath adds no
  // second one below.
  const std::size_t name_start = model_path.size() - FileNameOf(model_path, rules).size();
  if (full_names) {
    std::string name = model_path.substr(name_start);
    // Only the model suffix goes, in whatever case it is written; a name without it is kept whole
    // before ".dxf" is added.
    if (HasModelSuffix(name)) name.resize(name.size() - 4);
    const std::string folder = output_dir.empty() ? model_path.substr(0, name_start)
                                                  : JoinPath(output_dir, relative_dir, rules);
    return JoinPath(folder, name + ".dxf", rules);
  }
  if (output_dir.empty()) return DeriveOutputName(model_path, rules.separators);
  return JoinPath(JoinPath(output_dir, relative_dir, rules),
                  DeriveOutputName(model_path.substr(name_start), rules.separators), rules);
}

void NameOutputs(PlannedModel& planned, const std::string& relative_dir,
                 const BatchOptions& options, const PathRules& rules) {
  const std::string drawing =
      BatchDrawingName(planned.model, options.outputDir, relative_dir, options.fullNames, rules);
  // Drops the four characters of ".dxf", so the drawing's name must end in an extension of that
  // length: "out/part.a.dxf" gives "out/part.a", and from it "out/part.a.glb".
  const std::string name = drawing.substr(0, drawing.size() - 4);
  const OutputFormats& formats = options.formats;
  if (formats.dxf) planned.drawing = drawing;
  if (formats.glb) planned.glb = name + ".glb";
  if (formats.obj) planned.obj = name + ".obj";
  if (formats.obj) planned.mtl = name + ".mtl";
  if (formats.stl) planned.stl = name + ".stl";
  if (options.trace) planned.trace = name + ".Dbg.txt";
  if (options.listing) planned.listing = name + ".listing.txt";
  if (!options.outputDir.empty()) {
    planned.outputFolder = JoinPath(options.outputDir, relative_dir, rules);
  }
}

}  // namespace quelmor
