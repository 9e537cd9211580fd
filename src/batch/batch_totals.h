// What a batch run has done so far, summed over the models whose lines are out: the totals
// line and the report's totals both come from it.
#ifndef QUELMOR_BATCH_BATCH_TOTALS_H_
#define QUELMOR_BATCH_BATCH_TOTALS_H_

#include <cstdint>

#include "batch/batch_plan.h"
#include "batch/convert_planned_model.h"
#include "batch/entity_counts.h"

namespace quelmor {

struct BatchTotals {
  std::uint64_t models = 0;
  std::uint64_t converted = 0;
  std::uint64_t failed = 0;
  std::uint64_t refused = 0;
  std::uint64_t skipped = 0;  // by --skip-existing or --newer
  KindCounts entities{};
  std::uint64_t unrecognised = 0;
  bool meshes = false;  // any model had meshes asked for: `meshCounts` sums theirs
  bool stl = false;     // an STL among them
  MeshCounts meshCounts;
};

inline void AddToTotals(BatchTotals& totals, const PlannedModel& planned,
                        const ModelResult& result) {
  ++totals.models;
  if (result.converted) {
    ++totals.converted;
  } else if (planned.refused) {
    ++totals.refused;
  } else if (planned.skipped) {
    ++totals.skipped;
  } else {
    ++totals.failed;
  }
  for (std::size_t k = 0; k < totals.entities.size(); ++k) {
    totals.entities[k] += result.counts.byKind[k];
  }
  totals.unrecognised += result.unrecognisedPositions;
  if (result.meshes) {
    totals.meshes = true;
    totals.stl = totals.stl || result.stl;
    totals.meshCounts.trianglesKept += result.meshCounts.trianglesKept;
    totals.meshCounts.trianglesDropped += result.meshCounts.trianglesDropped;
    totals.meshCounts.segmentsKept += result.meshCounts.segmentsKept;
    totals.meshCounts.segmentsDropped += result.meshCounts.segmentsDropped;
  }
}

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_TOTALS_H_
