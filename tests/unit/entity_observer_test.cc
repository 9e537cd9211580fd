#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "memory_io.h"
#include "model/convert_model.h"
#include "model_builder.h"
#include "numbered_slots.h"
#include "seeded_random.h"

namespace quelmor::test {
namespace {

struct SeenEntity {
  EntityKind kind;
  std::int64_t layer;
  std::vector<EntityPoint> points;
};

void Record(void* context, EntityKind kind, std::int64_t layer, const EntityPoint* points,
            std::size_t count) {
  static_cast<std::vector<SeenEntity>*>(context)->push_back(
      {kind, layer, std::vector<EntityPoint>(points, points + count)});
}

// The drawing's entities read back from its text: each LINE and 3DFACE with its points, each
// POLYLINE with its VERTEX points up to its SEQEND.
std::vector<SeenEntity> ReadEntities(const std::string& dxf) {
  std::vector<std::pair<int, std::string>> groups;
  std::istringstream in(dxf);
  std::string code;
  std::string value;
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    groups.emplace_back(std::atoi(code.c_str()), value);
  }
  std::vector<SeenEntity> entities;
  auto point_at = [&](std::size_t i, int digit) {
    EntityPoint p;
    for (; i < groups.size() && groups[i].first != 0; ++i) {
      const float v = std::strtof(groups[i].second.c_str(), nullptr);
      if (groups[i].first == 10 + digit) p.x = v;
      if (groups[i].first == 20 + digit) p.y = v;
      if (groups[i].first == 30 + digit) p.z = v;
    }
    return p;
  };
  auto layer_at = [&](std::size_t i) {
    for (; i < groups.size() && groups[i].first != 0; ++i) {
      if (groups[i].first == 8) return std::int64_t{std::atoll(groups[i].second.c_str())};
    }
    return std::int64_t{-1};
  };
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].first != 0) continue;
    const std::string& name = groups[i].second;
    if (name == "LINE") {
      entities.push_back(
          {EntityKind::kLine, layer_at(i + 1), {point_at(i + 1, 0), point_at(i + 1, 1)}});
    } else if (name == "3DFACE") {
      entities.push_back(
          {EntityKind::kFace,
           layer_at(i + 1),
           {point_at(i + 1, 0), point_at(i + 1, 1), point_at(i + 1, 2), point_at(i + 1, 3)}});
    } else if (name == "POLYLINE") {
      entities.push_back({EntityKind::kPolyline, layer_at(i + 1), {}});
    } else if (name == "VERTEX") {
      entities.back().points.push_back(point_at(i + 1, 0));
    }
  }
  return entities;
}

std::size_t CountUnrecognisedLines(const std::string& console) {
  std::size_t count = 0;
  std::istringstream in(console);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon != std::string::npos && colon > 0) ++count;
  }
  return count;
}

struct Observed {
  std::string dxf;
  std::string console;
  std::vector<SeenEntity> seen;
  ConversionOutcome outcome;
};

Observed ConvertObserved(const std::vector<std::uint8_t>& model) {
  Observed out;
  std::string trace;
  MemoryInput input{.data = model.data(), .size = model.size()};
  out.outcome = ConvertModel(MemorySource(input),
                             ConversionSinks{.dxf = StringSink(out.dxf),
                                             .trace = StringSink(trace),
                                             .console = StringSink(out.console),
                                             .observer = {.context = &out.seen, .entity = Record}});
  return out;
}

void ExpectSameEntities(const std::vector<SeenEntity>& seen, const std::vector<SeenEntity>& read) {
  ASSERT_EQ(seen.size(), read.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("entity " + std::to_string(i));
    EXPECT_EQ(seen[i].kind, read[i].kind);
    EXPECT_EQ(seen[i].layer, read[i].layer);
    ASSERT_EQ(seen[i].points.size(), read[i].points.size());
    for (std::size_t k = 0; k < seen[i].points.size(); ++k) {
      EXPECT_EQ(seen[i].points[k].x, read[i].points[k].x);
      EXPECT_EQ(seen[i].points[k].y, read[i].points[k].y);
      EXPECT_EQ(seen[i].points[k].z, read[i].points[k].z);
    }
  }
}

// Every kind of entity, on every kind of layer, with points from both kinds of vertex list and
// from slot 0, between stretches of bytes that start no record.
TEST(EntityObserver, ReportsWhatTheDrawingReceives) {
  ModelBuilder model = WithNumberedSlots(12);
  model.MoveTo(1).LineTo(2).LineTo(0);
  model.FaceList2A({1, 2, 3});
  model.FaceList2A({1, 2, 3, 4, 5, 6});
  model.Bytes({0x01, 0x02, 0x03, 0xFF, 0x7E});
  model.ViewEffect24(0x5C);
  model.Face3E({3, 4, 5, 6, 7, 8, 9});
  model.Face3E({2, 0, 4, 5});
  model.FaceList7A({7, 8, 9, 10, 11});
  model.VertexList1A({{-5, 7, 32767}, {-32768, 0, 1}});
  model.MoveTo(2).LineTo(1);
  model.ViewEffect39(0x01);
  model.Face3E({1, 2, 1, 2, 1});
  model.Bytes({0x00, 0x2A, 0x00});
  const Observed out = ConvertObserved(model.bytes());
  const std::vector<SeenEntity> read = ReadEntities(out.dxf);
  EXPECT_GE(read.size(), 12u);
  ExpectSameEntities(out.seen, read);
  EXPECT_EQ(out.outcome.unrecognisedPositions, CountUnrecognisedLines(out.console));
  EXPECT_GT(out.outcome.unrecognisedPositions, 0u);
}

// Whatever the bytes, the observer and the drawing agree, and the count of unrecognised
// positions is the count of their console lines.
TEST(EntityObserver, AgreesWithTheDrawingOnArbitraryBytes) {
  std::size_t entities = 0;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SeededRandom random(seed);
    // Bytes drawn mostly from the opcodes and small values, so that records are common.
    constexpr std::uint8_t kCommon[] = {0x00, 0x01, 0x02, 0x03, 0x0D, 0x0F, 0x10, 0x1A,
                                        0x24, 0x29, 0x2A, 0x39, 0x3E, 0x7A, 0x80, 0xFF};
    std::vector<std::uint8_t> model(6001 + 20000);
    for (std::size_t i = 6001; i < model.size(); ++i) {
      const std::uint64_t r = random.Next();
      model[i] = (r & 3) != 0 ? kCommon[(r >> 8) & 15] : static_cast<std::uint8_t>(r >> 16);
    }
    const Observed out = ConvertObserved(model);
    entities += out.seen.size();
    ExpectSameEntities(out.seen, ReadEntities(out.dxf));
    EXPECT_EQ(out.outcome.unrecognisedPositions, CountUnrecognisedLines(out.console));
  }
  EXPECT_GT(entities, 100u);  // the bytes make records, not only unrecognised positions
}

// The records found, stepped-over ones included; none in a file that holds no model, however
// long (the page tells such a file apart from a drawing by this count).
TEST(ConversionOutcome, CountsTheRecordsFound) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint64_t records;
  };
  ModelBuilder skipped;
  skipped.Skipped(0x18);
  ModelBuilder pen;
  pen.MoveTo(1).LineTo(2);
  ModelBuilder mixed;
  mixed.Bytes({0x01, 0x02}).Skipped(0x18).Bytes({0xFF}).MoveTo(1);
  // The shortest record (two bytes) at the end of the shortest file that can hold one, and the
  // same file cut by a byte.
  ModelBuilder shortest;
  shortest.Skipped(0x22);
  ASSERT_EQ(shortest.bytes().size(), static_cast<std::size_t>(kShortestModelWithRecord));
  std::vector<std::uint8_t> cut = shortest.bytes();
  cut.pop_back();
  const Case cases[] = {
      {"an empty file", {}, 0},
      {"a header and two bytes", std::vector<std::uint8_t>(6002, 0x29), 0},
      {"only unrecognised positions", std::vector<std::uint8_t>(9000, 0x01), 0},
      {"one record stepped over", skipped.bytes(), 1},
      {"two pen records", pen.bytes(), 2},
      {"records among unrecognised bytes", mixed.bytes(), 2},
      {"the shortest file that holds a record", shortest.bytes(), 1},
      {"that file a byte shorter", cut, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Observed out = ConvertObserved(c.bytes);
    EXPECT_EQ(out.outcome.records, c.records);
  }
}

}  // namespace
}  // namespace quelmor::test
