#include "view_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quelmor::web {
namespace {

// Feeds one entity to the observer; each point's x is the entity's number and y its layer, so
// that what is kept says where it came from.
struct Feeder {
  ViewGeometry geometry;
  EntityObserver observer = ObserveInto(geometry);
  int number = 0;

  void Add(EntityKind kind, std::int64_t layer, std::size_t points) {
    std::vector<EntityPoint> at;
    for (std::size_t i = 0; i < points; ++i) {
      at.push_back({static_cast<float>(number), static_cast<float>(layer), static_cast<float>(i)});
    }
    observer.entity(observer.context, kind, layer, at.data(), at.size());
    ++number;
  }
};

// Each kept item's first x and y (number and layer), in order.
std::vector<std::pair<int, int>> Kept(const ViewItems& items) {
  std::vector<std::pair<int, int>> kept;
  for (std::size_t i = 0; i < items.size; ++i) {
    const float* item = items.blocks[i / kBlockItems].get() + (i % kBlockItems) * items.itemFloats;
    kept.emplace_back(static_cast<int>(item[0]), static_cast<int>(item[1]));
  }
  return kept;
}

// The runs' layers, item by item, against the items' own layers (as layer indices).
void ExpectRunsMatch(ViewGeometry& geometry, ViewItems& items) {
  std::vector<std::int64_t> from_runs;
  for (std::size_t run = 0; run < items.runs.size(); run += 2) {
    if (run >= 2) {
      EXPECT_NE(items.runs[run - 2], items.runs[run]) << "runs of one layer merged";
    }
    for (std::uint32_t i = 0; i < items.runs[run + 1]; ++i) {
      from_runs.push_back(geometry.layers[items.runs[run]].name);
    }
  }
  std::vector<std::int64_t> own;
  for (const auto& [number, layer] : Kept(items)) own.push_back(layer);
  EXPECT_EQ(from_runs, own);
}

TEST(ViewGeometryTest, KeepsEveryEntityWithinTheBudgetInOrderWithItsLayerRuns) {
  Feeder feed;
  feed.Add(EntityKind::kFace, 7, 4);
  feed.Add(EntityKind::kFace, 7, 4);
  feed.Add(EntityKind::kLine, 9, 2);
  feed.Add(EntityKind::kFace, 9, 4);
  feed.Add(EntityKind::kFace, 7, 4);
  feed.Add(EntityKind::kPolyline, 7, 3);  // closed: three segments
  feed.Add(EntityKind::kPolyline, 5, 1);  // counted, nothing to draw
  ViewGeometry& g = feed.geometry;

  ASSERT_EQ(g.layers.size(), 3u);
  EXPECT_EQ(g.layers[0].name, 7);
  EXPECT_EQ(g.layers[0].counts[1], 3u);
  EXPECT_EQ(g.layers[0].counts[2], 1u);
  EXPECT_EQ(g.layers[1].counts[0], 1u);
  EXPECT_EQ(g.layers[1].counts[1], 1u);
  EXPECT_EQ(g.layers[2].counts[2], 1u);

  using Items = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Kept(g.faces), (Items{{0, 7}, {1, 7}, {3, 9}, {4, 7}}));
  EXPECT_EQ(g.faces.runs, (std::vector<std::uint32_t>{0, 2, 1, 1, 0, 1}));
  EXPECT_EQ(Kept(g.segments), (Items{{2, 9}, {5, 7}, {5, 7}, {5, 7}}));
  EXPECT_EQ(g.segments.runs, (std::vector<std::uint32_t>{1, 1, 0, 3}));
  // The polyline's last segment closes it: from its third vertex back to its first.
  const float* closing = g.segments.blocks[0].get() + 3 * 6;
  EXPECT_EQ(closing[2], 2.0f);
  EXPECT_EQ(closing[5], 0.0f);
  EXPECT_EQ(g.faces.seen + g.segments.seen, 8u);
}

TEST(ViewGeometryTest, PastTheBudgetKeepsAnEvenSampleOfEachKind) {
  struct Case {
    std::uint64_t budget;
    int faces;
    int lines;
  };
  for (const Case& c :
       {Case{10, 100, 0}, Case{10, 100, 37}, Case{1000, 70000, 70000}, Case{1, 5, 5}}) {
    SCOPED_TRACE(testing::Message() << c.budget << " " << c.faces << " " << c.lines);
    Feeder feed;
    feed.geometry.budget = c.budget;
    // Runs of seven entities on a layer, faces and lines taking turns while both last.
    for (int i = 0; i < c.faces + c.lines; ++i) {
      const bool face = (i % 2 == 0 && i / 2 < c.faces) || i / 2 >= c.lines;
      feed.Add(face ? EntityKind::kFace : EntityKind::kLine, (i / 7) % 3, face ? 4 : 2);
    }
    ViewGeometry& g = feed.geometry;
    const std::uint64_t kept = g.faces.size + g.segments.size;
    EXPECT_LE(kept, std::max<std::uint64_t>(c.budget, 2));
    EXPECT_GT(kept * 2, std::min<std::uint64_t>(c.budget, c.faces + c.lines));
    EXPECT_EQ(g.faces.seen, static_cast<std::uint64_t>(c.faces));
    EXPECT_EQ(g.segments.seen, static_cast<std::uint64_t>(c.lines));
    // Of each kind, exactly every stride-th one, from the first.
    for (ViewItems* items : {&g.faces, &g.segments}) {
      std::vector<int> expected;
      std::vector<int> numbers;
      int ordinal = 0;
      for (int i = 0; i < c.faces + c.lines; ++i) {
        const bool face = (i % 2 == 0 && i / 2 < c.faces) || i / 2 >= c.lines;
        if (face != (items == &g.faces)) continue;
        if (ordinal++ % static_cast<int>(g.stride) == 0) expected.push_back(i);
      }
      for (const auto& [number, layer] : Kept(*items)) numbers.push_back(number);
      EXPECT_EQ(numbers, expected);
      ExpectRunsMatch(g, *items);
    }
  }
}

}  // namespace
}  // namespace quelmor::web
