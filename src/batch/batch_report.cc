/*
 * Puts the JSON report together by hand as strings, using the JSON library to escape and format
 * single values. ReportHead leaves the models' array open, ReportEntry gives one object for it,
 * and ReportTail closes the array and the whole object. The caller joins the pieces in that order
 * and puts the separator between entries. The opening bytes double as the mark that
 * LooksLikeReport tests, so the two change together.
 */
#include "batch/batch_report.h"

#include <nlohmann/json.hpp>

namespace quelmor {

namespace {

using Json = nlohmann::json;

// A string or number as JSON text; a path that is no valid UTF-8 is given with replacement
// characters, not refused.
std::string JsonText(const Json& value) {
  // The -1 keeps the value on one line and `false` leaves non-ASCII characters as UTF-8. The
  // library's default handler would throw on invalid UTF-8.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string KindCountsText(const KindCounts& counts) {
  return "{\"faces\": " + std::to_string(counts[KindIndex(EntityKind::kFace)]) +
         ", \"polylines\": " + std::to_string(counts[KindIndex(EntityKind::kPolyline)]) +
         ", \"lines\": " + std::to_string(counts[KindIndex(EntityKind::kLine)]) + "}";
}

// The triangles and segments of the meshes, kept and dropped, and the segments that an STL, which
// holds no lines, could not carry.
std::string MeshCountsText(const MeshCounts& counts, bool stl) {
  std::string text = "{\"triangles\": {\"kept\": " + std::to_string(counts.trianglesKept) +
                     ", \"dropped\": " + std::to_string(counts.trianglesDropped) +
                     "}, \"segments\": {\"kept\": " + std::to_string(counts.segmentsKept) +
                     ", \"dropped\": " + std::to_string(counts.segmentsDropped) + "}";
  // With an STL the kept segments are given a second time: 5 kept give "segmentsNotInStl": 5 as
  // well.
  if (stl) text += ", \"segmentsNotInStl\": " + std::to_string(counts.segmentsKept);
  return text + "}";
}

const char* Status(const PlannedModel& planned, const ModelResult& result) {
  // The order decides: a conversion that succeeded wins over the plan's flags, and whatever is
  // neither converted, skipped nor refused counts as failed.
  if (result.converted) return "converted";
  if (planned.skipped) return "skipped";
  return planned.refused ? "refused" : "failed";
}

}  // namespace

std::string ReportHead() {
  return "{\n  \"quelmor\": " + JsonText(QUELMOR_VERSION) + ",\n  \"models\": [";
}

std::string ReportEntry(const PlannedModel& planned, const ModelResult& result) {
  std::string text = "\n    {\n      \"path\": " + JsonText(planned.model) +
                     ",\n      \"status\": " + JsonText(Status(planned, result)) +
                     ",\n      \"message\": " + JsonText(result.message) +
                     ",\n      \"outputs\": [";
  // Starts as a bare line end and gains its comma after the first element, so that no comma leads
  // or trails the list.
  const char* separator = "\n";
  for (const WrittenOutput& output : result.outputs) {
    text += separator;
    text += "        {\"kind\": " + JsonText(output.kind) + ", \"path\": " + JsonText(output.path) +
            ", \"bytes\": " + std::to_string(output.bytes) + "}";
    separator = ",\n";
  }
  // Without outputs the brackets stay together as "[]".
  if (!result.outputs.empty()) text += "\n      ";
  text +=
      "],\n      \"entities\": " + KindCountsText(result.counts.byKind) + ",\n      \"layers\": {";
  // Set back to the form without a comma, as the layers begin a new list.
  separator = "\n";
  for (const auto& [layer, counts] : result.counts.byLayer) {
    text += separator;
    // The layer number is quoted because a JSON key has to be a string.
    text += "        \"" + std::to_string(layer) + "\": " + KindCountsText(counts);
    separator = ",\n";
  }
  if (!result.counts.byLayer.empty()) text += "\n      ";
  text += "},\n      \"unrecognisedPositions\": " + std::to_string(result.unrecognisedPositions) +
          ",\n      \"seconds\": " + JsonText(result.seconds);
  if (result.meshes)
    text += ",\n      \"meshes\": " + MeshCountsText(result.meshCounts, result.stl);
  return text + "\n    }";
}

std::string ReportTail(const BatchTotals& totals, std::size_t planned, bool interrupted) {
  // With no entries the bracket closes right behind the one that ReportHead opened, giving "[]".
  std::string text = totals.models == 0 ? "]" : "\n  ]";
  text += ",\n  \"totals\": {\n    \"models\": " + std::to_string(totals.models) +
          ",\n    \"converted\": " + std::to_string(totals.converted) +
          ",\n    \"failed\": " + std::to_string(totals.failed) +
          ",\n    \"refused\": " + std::to_string(totals.refused) +
          ",\n    \"skipped\": " + std::to_string(totals.skipped) +
          ",\n    \"entities\": " + KindCountsText(totals.entities) +
          ",\n    \"unrecognisedPositions\": " + std::to_string(totals.unrecognised) +
          ",\n    \"planned\": " + std::to_string(planned);
  if (totals.meshes) {
    text += ",\n    \"meshes\": " + MeshCountsText(totals.meshCounts, totals.stl);
  }
  return text + "\n  },\n  \"interrupted\": " + (interrupted ? "true" : "false") + "\n}\n";
}

bool LooksLikeReport(std::string_view start) {
  // The first form is 15 bytes long and the second, with its carriage return, 16, which is what
  // kReportMarkSize allows for.
  return start.starts_with("{\n  \"quelmor\": ") || start.starts_with("{\r\n  \"quelmor\": ");
}

}  // namespace quelmor
