#include "driver/batch_report.h"

#include <nlohmann/json.hpp>

#include "driver/help_text.h"

namespace quelmor {

namespace {

using Json = nlohmann::ordered_json;

Json KindCountsJson(const KindCounts& counts) {
  return Json{{"faces", counts[KindIndex(EntityKind::kFace)]},
              {"polylines", counts[KindIndex(EntityKind::kPolyline)]},
              {"lines", counts[KindIndex(EntityKind::kLine)]}};
}

// The triangles and segments of the meshes, kept and dropped, and the segments that an STL, which
// holds no lines, could not carry.
Json MeshCountsJson(const MeshCounts& counts, bool stl) {
  Json json = {
      {"triangles", {{"kept", counts.trianglesKept}, {"dropped", counts.trianglesDropped}}},
      {"segments", {{"kept", counts.segmentsKept}, {"dropped", counts.segmentsDropped}}}};
  if (stl) json["segmentsNotInStl"] = counts.segmentsKept;
  return json;
}

void AddMeshCounts(MeshCounts& total, const MeshCounts& counts) {
  total.trianglesKept += counts.trianglesKept;
  total.trianglesDropped += counts.trianglesDropped;
  total.segmentsKept += counts.segmentsKept;
  total.segmentsDropped += counts.segmentsDropped;
}

}  // namespace

std::string BatchReport(const std::vector<PlannedModel>& plan,
                        const std::vector<ModelResult>& results) {
  Json models = Json::array();
  KindCounts total{};
  std::uint64_t converted = 0;
  std::uint64_t refused = 0;
  std::uint64_t unrecognised = 0;
  MeshCounts mesh_total;
  bool meshes = false;
  bool stl = false;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const ModelResult& result = results[i];
    Json outputs = Json::array();
    for (const WrittenOutput& output : result.outputs) {
      outputs.push_back({{"kind", output.kind}, {"path", output.path}, {"bytes", output.bytes}});
    }
    Json layers = Json::object();
    for (const auto& [layer, counts] : result.counts.byLayer) {
      layers[std::to_string(layer)] = KindCountsJson(counts);
    }
    const char* status = result.converted ? "converted" : plan[i].refused ? "refused" : "failed";
    converted += result.converted ? 1u : 0u;
    refused += plan[i].refused ? 1u : 0u;
    for (std::size_t k = 0; k < total.size(); ++k) total[k] += result.counts.byKind[k];
    unrecognised += result.unrecognisedPositions;
    models.push_back({{"path", plan[i].model},
                      {"status", status},
                      {"message", result.message},
                      {"outputs", outputs},
                      {"entities", KindCountsJson(result.counts.byKind)},
                      {"layers", layers},
                      {"unrecognisedPositions", result.unrecognisedPositions},
                      {"seconds", result.seconds}});
    if (result.meshes) {
      models.back()["meshes"] = MeshCountsJson(result.meshCounts, result.stl);
      AddMeshCounts(mesh_total, result.meshCounts);
      meshes = true;
      stl = stl || result.stl;
    }
  }
  Json report = {{"quelmor", QUELMOR_VERSION},
                 {"models", models},
                 {"totals",
                  {{"models", plan.size()},
                   {"converted", converted},
                   {"failed", plan.size() - converted - refused},
                   {"refused", refused},
                   {"entities", KindCountsJson(total)},
                   {"unrecognisedPositions", unrecognised}}}};
  if (meshes) report["totals"]["meshes"] = MeshCountsJson(mesh_total, stl);
  // A path that is no valid UTF-8 is reported with replacement characters, not refused.
  return WithPlatformLineEnds(report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

}  // namespace quelmor
