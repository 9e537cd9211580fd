#include "mesh/glb_writer.h"

#include "mesh/glb_parts.h"

namespace quelmor {

namespace {

// The GLB's parts one after the other; given `lengths`, they go there.
bool WriteGlbFile(const MeshModel& model, OutputWriter& glb, std::string_view generator,
                  GlbLengths* lengths) {
  GlbPlan plan;
  if (!PlanGlb(plan, model, generator, lengths != nullptr)) return false;
  std::uint64_t written = 0;
  for (const GlbPart& part : plan.parts) written += WriteGlbPart(plan, part, glb, written, lengths);
  return true;
}

}  // namespace

bool WriteGlb(const MeshModel& model, OutputWriter& glb, std::string_view generator) {
  return WriteGlbFile(model, glb, generator, nullptr);
}

bool WriteGlbOnce(const MeshModel& model, OutputWriter& glb, std::string_view generator,
                  GlbLengths* lengths) {
  return WriteGlbFile(model, glb, generator, lengths);
}

}  // namespace quelmor
