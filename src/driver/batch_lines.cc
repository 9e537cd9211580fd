#include "driver/batch_lines.h"

namespace quelmor {

namespace {

std::string Count(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string CountsText(const KindCounts& counts, std::uint64_t unrecognised) {
  return Count(counts[KindIndex(EntityKind::kFace)], "face", "faces") + ", " +
         Count(counts[KindIndex(EntityKind::kPolyline)], "polyline", "polylines") + ", " +
         Count(counts[KindIndex(EntityKind::kLine)], "line", "lines") + ", " +
         Count(unrecognised, "unrecognised position", "unrecognised positions");
}

}  // namespace

std::string ModelLine(const PlannedModel& planned, const ModelResult& result) {
  std::string line = planned.model;
  if (!planned.drawing.empty()) line += " -> " + planned.drawing;
  line += ": ";
  line += result.converted ? CountsText(result.counts.byKind, result.unrecognisedPositions)
                           : result.message;
  return line + "\n";
}

std::string TotalsLine(const BatchTotals& totals) {
  return Count(totals.models, "model", "models") + ": " + std::to_string(totals.converted) +
         " converted, " + std::to_string(totals.failed) + " failed, " +
         std::to_string(totals.refused) + " refused; " +
         CountsText(totals.entities, totals.unrecognised) + "\n";
}

}  // namespace quelmor
