// The report's pieces: put together in any number they are one JSON document with every field
// of every entry, whatever the paths hold; and the mark by which an earlier report is known.
#include "batch/batch_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quelmor {
namespace {

using Json = nlohmann::json;

// The planned model and its result travel together because both ReportEntry and AddToTotals need
// the pair.
struct Entry {
  PlannedModel planned;
  ModelResult result;
};

// Counts are stored through KindIndex, so the tests do not depend on the order of the kinds in the
// array.
KindCounts Counts(std::uint64_t faces, std::uint64_t polylines, std::uint64_t lines) {
  KindCounts counts{};
  counts[KindIndex(EntityKind::kFace)] = faces;
  counts[KindIndex(EntityKind::kPolyline)] = polylines;
  counts[KindIndex(EntityKind::kLine)] = lines;
  return counts;
}

// One entry for each status: converted, failed and refused. The failed one sets only a path and a
// message, so it also shows how untouched defaults are reported.
std::vector<Entry> Entries() {
  Entry converted;
  converted.planned.model = "models/a \"quoted\" \\ name.mdl";
  converted.result.converted = true;
  converted.result.outputs = {{"drawing", "out/a.dxf", 1234}, {"listing", "out/a.listing.txt", 5}};
  converted.result.counts.byKind = Counts(3, 1, 2);
  // The layers add up to byKind: 1 + 0 + 2 = 3 faces, 1 polyline and 2 lines. The keys are chosen
  // so that numeric order (-7, 90, 500) differs from text order ("-7", "500", "90").
  converted.result.counts.byLayer = {
      {-7, Counts(1, 0, 0)}, {90, Counts(0, 0, 2)}, {500, Counts(2, 1, 0)}};
  converted.result.unrecognisedPositions = 4;
  // 0.25 is exact in binary, so the parsed number can be compared with ==.
  converted.result.seconds = 0.25;
  Entry failed;
  failed.planned.model = "gone.mdl";
  failed.result.message = "cannot open inputfile: no such file or directory: gone.mdl";
  Entry refused;
  refused.planned.model = "part\xff.mdl";  // no valid UTF-8
  refused.planned.refused = true;
  refused.result.message = "refused: part.dxf is also an output of part.b.mdl";
  return {converted, failed, refused};
}

// Puts the pieces together in the order a report needs: head, entries with separators between
// them, then the tail with the totals gathered on the way.
std::string Report(const std::vector<Entry>& entries, bool interrupted) {
  std::string text = ReportHead();
  BatchTotals totals;
  for (const Entry& entry : entries) {
    // The total is still 0 at the first entry, so no separator precedes it; AddToTotals must
    // therefore come after this test.
    if (totals.models > 0) text += kReportEntrySeparator;
    text += ReportEntry(entry.planned, entry.result);
    AddToTotals(totals, entry.planned, entry.result);
  }
  return text + ReportTail(totals, 5, interrupted);
}

// Counts from 0 to 3 cover the empty list, a single entry without separator, and several. Five
// models are planned throughout, so "planned" cannot be confused with the number of entries.
TEST(BatchReport, ThePiecesMakeOneDocumentForAnyNumberOfEntries) {
  const std::vector<Entry> all = Entries();
  for (std::size_t count = 0; count <= all.size(); ++count) {
    const std::vector<Entry> entries(all.begin(), all.begin() + static_cast<long>(count));
    const std::string text = Report(entries, count == 1);
    // Checked before parsing, because Json::parse throws on malformed text and the text itself
    // would not be printed.
    ASSERT_TRUE(Json::accept(text)) << text;
    const Json report = Json::parse(text);
    EXPECT_EQ(report["quelmor"], QUELMOR_VERSION);
    EXPECT_EQ(report["models"].size(), count);
    EXPECT_EQ(report["totals"]["models"], count);
    EXPECT_EQ(report["totals"]["planned"], 5);
    EXPECT_EQ(report["interrupted"], count == 1);
    EXPECT_TRUE(LooksLikeReport(text));
  }
  const Json report = Json::parse(Report(all, false));
  const Json& a = report["models"][0];
  EXPECT_EQ(a["path"], all[0].planned.model);
  EXPECT_EQ(a["status"], "converted");
  EXPECT_EQ(a["outputs"], Json::parse(R"([{"kind": "drawing", "path": "out/a.dxf", "bytes": 1234},
      {"kind": "listing", "path": "out/a.listing.txt", "bytes": 5}])"));
  EXPECT_EQ(a["entities"], Json::parse(R"({"faces": 3, "polylines": 1, "lines": 2})"));
  EXPECT_EQ(a["layers"], Json::parse(R"({"-7": {"faces": 1, "polylines": 0, "lines": 0},
                                         "90": {"faces": 0, "polylines": 0, "lines": 2},
                                         "500": {"faces": 2, "polylines": 1, "lines": 0}})"));
  // In the layers' numeric order, as the counting map holds them, not by their text.
  const auto ordered = nlohmann::ordered_json::parse(Report(all, false));
  // The default Json type sorts its keys as text and would hide the order written; ordered_json
  // keeps that of the document.
  std::vector<std::string> layer_order;
  for (const auto& item : ordered["models"][0]["layers"].items()) layer_order.push_back(item.key());
  EXPECT_EQ(layer_order, (std::vector<std::string>{"-7", "90", "500"}));
  EXPECT_EQ(a["unrecognisedPositions"], 4);
  EXPECT_EQ(a["seconds"], 0.25);
  EXPECT_EQ(report["models"][1]["status"], "failed");
  // Without outputs or layers the fields are still there, as an empty array and an empty object,
  // so a reader need not test for them.
  EXPECT_EQ(report["models"][1]["outputs"], Json::array());
  EXPECT_EQ(report["models"][1]["layers"], Json::object());
  EXPECT_EQ(report["models"][2]["status"], "refused");
  EXPECT_EQ(report["models"][2]["path"], "part\xef\xbf\xbd.mdl");  // a replacement character
  EXPECT_EQ(report["totals"]["converted"], 1);
  EXPECT_EQ(report["totals"]["failed"], 1);
  EXPECT_EQ(report["totals"]["refused"], 1);
  EXPECT_EQ(report["totals"]["unrecognisedPositions"], 4);
}

TEST(BatchReport, AnEarlierReportIsKnownByHowItBeginsAndNothingElseIs) {
  // Either line ending is accepted and the version plays no part, but the spacing must match. The
  // model's bytes are given with their length, 4, because a plain literal would end at the zero
  // byte.
  const std::vector<std::pair<std::string, bool>> cases = {
      {ReportHead(), true},
      {"{\r\n  \"quelmor\": \"1.0.0\",\r\n  \"models\": [", true},  // written on Windows
      {"{\n  \"quelmor\": \"0.9.0\",\n  \"models\": [],", true},    // by an older version
      {"{\n  \"quelmor\": ", true},
      {"{\"quelmor\": \"1.0.0\"}", false},  // JSON, but not as this program writes it
      {"{\n  \"models\": []\n}\n", false},
      {"", false},
      {"{", false},
      {std::string("\x07\xab\x29\x00", 4), false},  // a model
      {"0\r\nSECTION\r\n", false},                  // a drawing
  };
  for (const auto& [start, is_report] : cases) {
    // Only the first kReportMarkSize bytes are passed, so the mark must be decided from these
    // alone. A shorter start, even an empty one, is passed whole.
    EXPECT_EQ(LooksLikeReport(start.substr(0, kReportMarkSize)), is_report) << start;
  }
}

}  // namespace
}  // namespace quelmor
