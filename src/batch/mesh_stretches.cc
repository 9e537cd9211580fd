/*
 * Cuts an OBJ's layers into runs and enters the work of all three grouped files in the shared
 * list, as a function without captures plus a job's address and an index. WriteFileStretches later
 * calls these functions from several threads, so a job must stay in place and unchanged from the
 * Add call until the last thread has returned. Stretch 0 of the OBJ and of the MTL also writes the
 * file's head.
 */
#include "batch/mesh_stretches.h"

#include <algorithm>

#include "mesh/obj_writer.h"

namespace quelmor {

void PlanObjStretches(ObjJob& obj, const MeshModel& model, std::string_view library,
                      std::string_view generator, std::size_t items) {
  obj.model = &model;
  obj.library = library;
  obj.generator = generator;
  ObjStretch stretch;
  std::uint64_t first = 1;
  std::size_t held = 0;
  for (std::size_t i = 0; i < model.layers.size(); ++i) {
    const MeshLayer& layer = model.layers[i];
    if (!HasMesh(layer)) continue;
    held += layer.positions.size() + layer.triangles.size() + layer.segments.size();
    first += layer.positions.size();
    // The layer that reaches `items` still belongs to the stretch it closes. With `items` 10 and
    // layers holding 6, 5 and 3, the cut comes after the second (11 held); if those two have 4 and
    // 3 positions, the next stretch has begin 2 and first 8.
    if (held >= items) {
      stretch.end = i + 1;
      obj.stretches.push_back(stretch);
      stretch = {.begin = i + 1, .first = first};
      held = 0;
    }
  }
  // Nothing held means that only layers without a mesh follow the last cut, and they need no
  // stretch. An empty plan still gets one, or the head would not be written.
  if (held > 0 || obj.stretches.empty()) {
    stretch.end = model.layers.size();
    obj.stretches.push_back(stretch);
  }
}

void AddObjStretches(FileStretches& into, std::size_t file, const ObjJob& obj) {
  const MakeStretch make = [](const void* job, std::size_t index, OutputWriter& out,
                              std::uint64_t) {
    const auto& o = *static_cast<const ObjJob*>(job);
    const ObjStretch& stretch = o.stretches[index];
    if (index == 0) WriteObjHead(out, o.library, o.generator);
    // Room for the indices' digits, which the writer reuses from layer to layer.
    std::vector<std::uint64_t> index_texts;
    WriteObjLayers(out, *o.model, stretch.begin, stretch.end, stretch.first, index_texts);
  };
  for (std::size_t i = 0; i < obj.stretches.size(); ++i) AddStretch(into, file, make, &obj, i);
}

void AddGlbStretches(FileStretches& into, std::size_t file, const GlbJob& glb) {
  const MakeStretch make = [](const void* job, std::size_t index, OutputWriter& out,
                              std::uint64_t before) {
    const auto& g = *static_cast<const GlbJob*>(job);
    WriteGlbPart(g.plan, g.plan.parts[index], out, before, g.lengths);
  };
  for (std::size_t i = 0; i < glb.plan.parts.size(); ++i) {
    AddStretch(into, file, make, &glb, i, glb.plan.parts[i].kind == GlbPartKind::kTail);
  }
}

void AddMtlStretches(FileStretches& into, std::size_t file, const MtlJob& mtl) {
  const MakeStretch make = [](const void* job, std::size_t index, OutputWriter& out,
                              std::uint64_t) {
    const auto& m = *static_cast<const MtlJob*>(job);
    if (index == 0) WriteMtlHead(out, m.generator);
    const std::size_t begin = index * m.layers;
    WriteMtlLayers(out, *m.model, begin, std::min(m.model->layers.size(), begin + m.layers));
  };
  const std::size_t layers = mtl.model->layers.size();
  // Rounds up: 2048 layers make one stretch and 2049 make two, at the default size. Without layers
  // one remains for the head; otherwise `mtl.layers` must not be zero, as it divides here.
  const std::size_t stretches = layers == 0 ? 1 : (layers - 1) / mtl.layers + 1;
  for (std::size_t i = 0; i < stretches; ++i) AddStretch(into, file, make, &mtl, i);
}

}  // namespace quelmor
