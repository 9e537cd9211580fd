// The rule that turns a drawing's entities into meshes, case by case: what is kept, in which
// order and winding, what is dropped and counted, and how the layers and welding come out.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/mesh_model.h"

namespace quelmor::test {
namespace {

// The points go to the observer as they stand: in these cases a face has four corners, a line two
// ends and a polyline one vertex or more.
struct Entity {
  EntityKind kind;
  std::int64_t layer;
  std::vector<EntityPoint> points;
};

using Triangle = std::vector<EntityPoint>;  // three corners

// Items are spelled out as points, not indices, so an expectation does not depend on how positions
// are numbered. The last field counts the distinct positions that kept items use; a layer whose
// items are all dropped expects 0.
struct ExpectedLayer {
  std::int64_t name;
  std::vector<std::vector<EntityPoint>> triangles;
  std::vector<std::vector<EntityPoint>> segments;
  std::size_t positions;  // welded
};

// Layers stand in the order they are first met. The counts cover the whole drawing, and a count a
// case does not name is zero and is still compared.
struct RuleCase {
  std::string name;
  std::vector<Entity> entities;
  std::vector<ExpectedLayer> layers;
  MeshCounts counts;
};

constexpr EntityPoint kA{0, 0, 0};
constexpr EntityPoint kB{1, 0, 0};
constexpr EntityPoint kC{1, 1, 0};
constexpr EntityPoint kD{0, 1, 0};
constexpr EntityPoint kE{5, -7, 3};
// Compares equal to kA although its bits differ, so welding by raw bytes would give two positions
// where the cases expect one.
constexpr EntityPoint kNegativeZero{-0.0F, 0, -0.0F};

MeshModel Gather(const std::vector<Entity>& entities) {
  MeshModel model{.keepLayers = true};
  const EntityObserver observer = ObserveMesh(model);
  for (const Entity& e : entities) {
    observer.entity(observer.context, e.kind, e.layer, e.points.data(), e.points.size());
  }
  return model;
}

// Zeros of either sign alike, as the rule compares them.
std::string Text(EntityPoint p) {
  std::ostringstream text;
  // Adding positive zero turns -0 into 0, which the stream would otherwise print as "-0"; other
  // values are unchanged.
  text << "(" << p.x + 0.0F << "," << p.y + 0.0F << "," << p.z + 0.0F << ")";
  return text.str();
}

// Each item as its points, looked up by index: welding must not change what is drawn.
std::vector<std::string> Resolved(const MeshLayer& layer, const LayerList<std::uint32_t>& indices,
                                  std::size_t per) {
  std::vector<std::string> items;
  // Indices 0 1 2 0 2 3 taken three at a time give two triangles. An incomplete group at the end
  // is left out, not read past the end.
  for (std::size_t i = 0; i + per <= indices.size(); i += per) {
    std::string item;
    // The checked look-up throws on an index outside the layer's positions, so a bad index fails
    // the test.
    for (std::size_t k = 0; k < per; ++k) item += Text(layer.positions.at(indices[i + k]));
    items.push_back(item);
  }
  return items;
}

std::vector<std::string> Expected(const std::vector<std::vector<EntityPoint>>& items) {
  std::vector<std::string> texts;
  for (const auto& item : items) {
    std::string text;
    for (const EntityPoint& p : item) text += Text(p);
    texts.push_back(text);
  }
  return texts;
}

const std::vector<RuleCase>& Cases() {
  // How a face splits: corners A, B, B, D make A B B, dropped for its repeated corner, and A B D,
  // kept. Corners A, B, C, A keep A B C and drop A C A.
  static const std::vector<RuleCase> kCases = {
      {"quad gives two triangles from its first corner, in corner order",
       {{EntityKind::kFace, 3, {kA, kB, kC, kD}}},
       {{3, {{kA, kB, kC}, {kA, kC, kD}}, {}, 4}},
       {.trianglesKept = 2}},
      {"triangle with its first corner repeated keeps one",
       {{EntityKind::kFace, 3, {kA, kB, kC, kA}}},
       {{3, {{kA, kB, kC}}, {}, 3}},
       {.trianglesKept = 1, .trianglesDropped = 1}},
      {"face with all corners equal gives nothing",
       {{EntityKind::kFace, 1, {kE, kE, kE, kE}}},
       {{1, {}, {}, 0}},
       {.trianglesDropped = 2}},
      {"face with its second and third corners equal keeps only the second triangle",
       {{EntityKind::kFace, 1, {kA, kB, kB, kD}}},
       {{1, {{kA, kB, kD}}, {}, 3}},
       {.trianglesKept = 1, .trianglesDropped = 1}},
      {"closed polyline gives its closing edge too",
       {{EntityKind::kPolyline, 2, {kA, kB, kC}}},
       {{2, {}, {{kA, kB}, {kB, kC}, {kC, kA}}, 3}},
       {.segmentsKept = 3}},
      {"polyline edge between equal vertices is dropped",
       {{EntityKind::kPolyline, 2, {kA, kB, kB, kC}}},
       {{2, {}, {{kA, kB}, {kB, kC}, {kC, kA}}, 3}},
       {.segmentsKept = 3, .segmentsDropped = 1}},
      {"polyline of one vertex has one edge of no length",
       {{EntityKind::kPolyline, 2, {kE}}},
       {{2, {}, {}, 0}},
       {.segmentsDropped = 1}},
      {"zero-length line is dropped, the next line kept",
       {{EntityKind::kLine, 0, {kE, kE}}, {EntityKind::kLine, 0, {kE, kA}}},
       {{0, {}, {{kE, kA}}, 2}},
       {.segmentsKept = 1, .segmentsDropped = 1}},
      {"negative zero is zero: one position, and a line between them has no length",
       {{EntityKind::kLine, 4, {kA, kNegativeZero}}, {EntityKind::kLine, 4, {kNegativeZero, kB}}},
       {{4, {}, {{kNegativeZero, kB}}, 2}},
       {.segmentsKept = 1, .segmentsDropped = 1}},
      {"a layer that comes back after another continues its own items and positions",
       {{EntityKind::kLine, 7, {kA, kB}},
        {EntityKind::kFace, -2, {kA, kB, kC, kD}},
        {EntityKind::kLine, 7, {kB, kE}}},
       {{7, {}, {{kA, kB}, {kB, kE}}, 3}, {-2, {{kA, kB, kC}, {kA, kC, kD}}, {}, 4}},
       {.trianglesKept = 2, .segmentsKept = 2}},
      {"a layer whose entities are all dropped still takes its place in the order",
       {{EntityKind::kLine, 9, {kA, kA}}, {EntityKind::kLine, 8, {kA, kB}}},
       {{9, {}, {}, 0}, {8, {}, {{kA, kB}}, 2}},
       {.segmentsKept = 1, .segmentsDropped = 1}},
  };
  return kCases;
}

TEST(MeshRule, EveryCase) {
  for (const RuleCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const MeshModel model = Gather(c.entities);
    // Fatal on a mismatch, because the loop below indexes both lists by the same number.
    ASSERT_EQ(model.layers.size(), c.layers.size());
    for (std::size_t i = 0; i < c.layers.size(); ++i) {
      const MeshLayer& layer = model.layers[i];
      const ExpectedLayer& expected = c.layers[i];
      EXPECT_EQ(layer.name, expected.name);
      // The texts are compared in order, so a triangle that starts at another corner or winds the
      // other way fails, even if it covers the same area.
      EXPECT_EQ(Resolved(layer, layer.triangles, 3), Expected(expected.triangles));
      EXPECT_EQ(Resolved(layer, layer.segments, 2), Expected(expected.segments));
      // Resolved texts look the same if a position is stored twice; only this count shows a failed
      // weld.
      EXPECT_EQ(layer.positions.size(), expected.positions);
    }
    EXPECT_EQ(model.counts.trianglesKept, c.counts.trianglesKept);
    // Dropped items leave nothing in the layers, so the counts are the only trace of them.
    EXPECT_EQ(model.counts.trianglesDropped, c.counts.trianglesDropped);
    EXPECT_EQ(model.counts.segmentsKept, c.counts.segmentsKept);
    EXPECT_EQ(model.counts.segmentsDropped, c.counts.segmentsDropped);
  }
}

// Many positions in one layer, each met several times: the table grows past its first size and
// still finds every position again.
TEST(MeshRule, WeldsEveryPositionOnceThroughGrowth) {
  std::vector<Entity> entities;
  // A constant expression, which lets the products below stand in braces as std::size_t without a
  // narrowing error.
  constexpr int kSide = 300;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kSide; ++i) {
      for (int j = 0; j < kSide; ++j) {
        const auto x = static_cast<float>(i);
        const auto y = static_cast<float>(j);
        // Each round has 90,000 lines with two ends of their own, so the first brings 180,000
        // positions and the second must bring none.
        entities.push_back({EntityKind::kLine, 1, {{x, y, 0}, {x, y, 1}}});
      }
    }
  }
  const MeshModel model = Gather(entities);
  ASSERT_EQ(model.layers.size(), 1U);
  EXPECT_EQ(model.layers[0].positions.size(), std::size_t{2 * kSide * kSide});
  // Two indices a line, 90,000 lines a round and two rounds: 360,000. Repeated lines are kept,
  // since only positions are welded.
  EXPECT_EQ(model.layers[0].segments.size(), std::size_t{4 * kSide * kSide});
  // The second round names the first round's positions.
  const auto& segments = model.layers[0].segments;
  const std::size_t half = segments.size() / 2;
  // Compares the indices themselves, so a second copy of a position would fail here even with
  // equal coordinates.
  for (std::size_t i = 0; i < half; ++i) ASSERT_EQ(segments[i], segments[half + i]);
}

}  // namespace
}  // namespace quelmor::test
