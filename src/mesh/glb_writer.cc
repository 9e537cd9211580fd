/*
 * Plans the whole GLB before any output, so a refused plan writes nothing, then writes the parts
 * in plan order.
 */
#include "mesh/glb_writer.h"

#include "mesh/glb_parts.h"

namespace quelmor {

bool WriteGlb(const MeshModel& model, OutputWriter& glb, std::string_view generator) {
  GlbPlan plan;
  if (!PlanGlb(plan, model, generator, false)) return false;
  std::uint64_t written = 0;
  for (const GlbPart& part : plan.parts) written += WriteGlbPart(plan, part, glb, written, nullptr);
  return true;
}

}  // namespace quelmor
