#include "web_meshes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quelmor::web {
namespace {

bool Append(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return true;
}

struct PageMeshes {
  std::string stl, glb, obj, mtl;
  WebMeshes meshes;
  EntityObserver observer{};

  explicit PageMeshes(std::uint64_t budget) {
    meshes.layerBudget = budget;
    StartWebMeshes(meshes, {&stl, Append}, 4096, {});
    observer = ObserveWebMeshes(meshes);
  }

  // Faces of distinct corners, one layer each, so that every one adds to what the layers hold.
  void AddFaces(int faces) {
    for (int i = 0; i < faces; ++i) {
      const auto at = static_cast<float>(i);
      const EntityPoint corners[4] = {{at, 0, 0}, {at, 1, 0}, {at, 1, 1}, {at, 0, 1}};
      observer.entity(observer.context, EntityKind::kFace, i, corners, 4);
    }
  }

  void Finish() {
    FinishWebMeshes(meshes, {&glb, Append}, {&obj, Append}, {&mtl, Append}, "x.mtl", 4096);
  }
};

constexpr int kFaces = 100'000;  // enough for the layers to be measured a few times

TEST(WebMeshes, LayersWithinTheBudgetGiveEveryMesh) {
  PageMeshes page(kLayerBudget);
  page.AddFaces(kFaces);
  EXPECT_GT(LayerBytes(page.meshes.model), 0U);
  page.Finish();
  EXPECT_TRUE(page.meshes.layersHeld);
  EXPECT_FALSE(page.glb.empty());
  EXPECT_FALSE(page.obj.empty());
  EXPECT_FALSE(page.mtl.empty());
  EXPECT_EQ(page.stl.size(), std::size_t{2 * kFaces} * 50);  // the header comes apart
}

// Past the budget the layers go at once, and the page gets no GLB, OBJ or MTL; the STL keeps
// every triangle, and the counts stay those of the whole model.
TEST(WebMeshes, LayersPastTheBudgetAreLetGoAndTheStlIsWhole) {
  PageMeshes page(1 << 20);
  page.AddFaces(kFaces);
  EXPECT_FALSE(page.meshes.layersHeld);
  for (const MeshLayer& layer : page.meshes.model.layers) {
    ASSERT_TRUE(layer.positions.empty() && layer.triangles.empty() && layer.weld == nullptr);
  }
  page.Finish();
  EXPECT_TRUE(page.glb.empty());
  EXPECT_TRUE(page.obj.empty());
  EXPECT_TRUE(page.mtl.empty());
  EXPECT_EQ(page.stl.size(), std::size_t{2 * kFaces} * 50);
  EXPECT_EQ(page.meshes.model.counts.trianglesKept, std::uint64_t{2 * kFaces});
}

// The drawing's pass counts what the meshes would hold, dropped triangles and segments included,
// as the meshes' pass does, and keeps no layer nor writes any STL; the entities go on to the
// observer after it.
TEST(WebMeshes, TheDrawingsPassCountsAsTheMeshesPassKeepingNothing) {
  const EntityPoint quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const EntityPoint repeated[4] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const EntityPoint line[2] = {{0, 0, 0}, {0, 0, 1}};
  const EntityPoint point[2] = {{2, 2, 2}, {2, 2, 2}};
  const auto feed = [&](const EntityObserver& observer) {
    observer.entity(observer.context, EntityKind::kFace, 1, quad, 4);
    observer.entity(observer.context, EntityKind::kFace, 2, repeated, 4);
    observer.entity(observer.context, EntityKind::kLine, 1, line, 2);
    observer.entity(observer.context, EntityKind::kLine, 3, point, 2);
    observer.entity(observer.context, EntityKind::kPolyline, 2, quad, 4);
  };
  PageMeshes made(kLayerBudget);
  feed(made.observer);
  made.Finish();

  int passed_on = 0;
  WebMeshes counted;
  CountWebMeshes(counted, {.context = &passed_on,
                           .entity = [](void* context, EntityKind, std::int64_t, const EntityPoint*,
                                        std::size_t) { ++*static_cast<int*>(context); }});
  feed(ObserveWebMeshes(counted));
  EXPECT_EQ(passed_on, 5);
  const MeshCounts& want = made.meshes.model.counts;
  const MeshCounts& got = counted.model.counts;
  EXPECT_EQ(got.trianglesKept, want.trianglesKept);
  EXPECT_EQ(got.trianglesDropped, want.trianglesDropped);
  EXPECT_EQ(got.segmentsKept, want.segmentsKept);
  EXPECT_EQ(got.segmentsDropped, want.segmentsDropped);
  EXPECT_EQ(want.trianglesDropped, 1U);
  EXPECT_EQ(want.segmentsDropped, 1U);
  for (const MeshLayer& layer : counted.model.layers) {
    EXPECT_TRUE(layer.positions.empty() && layer.triangles.empty() && layer.segments.empty());
  }
  EXPECT_EQ(counted.stlWriter, nullptr);
}

}  // namespace
}  // namespace quelmor::web
