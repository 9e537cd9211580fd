// The thread that a large model's meshes are gathered on: it sees every entity, with its kind,
// layer and points, in the conversion's order, across many batches and entities of every size
// up to a polyline's most.
#include "batch/entity_thread.h"

#include <gtest/gtest.h>

#include <vector>

#include "seeded_random.h"

namespace quelmor {
namespace {

struct Seen {
  EntityKind kind;
  std::int64_t layer;
  std::vector<EntityPoint> points;
  bool operator==(const Seen& other) const {
    if (kind != other.kind || layer != other.layer || points.size() != other.points.size()) {
      return false;
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const EntityPoint& a = points[i];
      const EntityPoint& b = other.points[i];
      if (a.x != b.x || a.y != b.y || a.z != b.z) return false;
    }
    return true;
  }
};

EntityObserver Recording(std::vector<Seen>& seen) {
  return {.context = &seen,
          .entity = [](void* context, EntityKind kind, std::int64_t layer,
                       const EntityPoint* points, std::size_t count) {
            static_cast<std::vector<Seen>*>(context)->push_back(
                {kind, layer, std::vector<EntityPoint>(points, points + count)});
          }};
}

TEST(EntityThread, EveryEntityArrivesWholeAndInOrder) {
  test::SeededRandom random(11);
  std::vector<Seen> sent;
  // Far more points and entities than the queue's batches hold, in runs of small entities (a
  // batch filled by its count of entities) and of the largest polylines (by its points).
  for (int run = 0; run < 40; ++run) {
    const bool large = run % 2 == 1;
    for (int i = 0; i < 3000; ++i) {
      const std::size_t count =
          large ? random.Between<std::size_t>(kMostPolylineVertices - 2, kMostPolylineVertices)
                : random.Between<std::size_t>(1, 4);
      Seen entity{large ? EntityKind::kPolyline : EntityKind::kFace,
                  random.Between<std::int64_t>(-5, 5), std::vector<EntityPoint>(count)};
      for (EntityPoint& p : entity.points) {
        p = {static_cast<float>(random.Below(1000)), static_cast<float>(sent.size()),
             static_cast<float>(i)};
      }
      sent.push_back(entity);
    }
  }
  std::vector<Seen> gathered;
  EntityThread queue;
  const EntityObserver observer = StartEntityThread(queue, Recording(gathered));
  for (const Seen& entity : sent) {
    observer.entity(observer.context, entity.kind, entity.layer, entity.points.data(),
                    entity.points.size());
  }
  FinishEntityThread(queue);
  ASSERT_EQ(gathered.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_EQ(gathered[i], sent[i]) << i;
}

// A model without entities: the thread starts and ends without any.
TEST(EntityThread, NoEntitiesEndsAtOnce) {
  std::vector<Seen> gathered;
  EntityThread queue;
  StartEntityThread(queue, Recording(gathered));
  FinishEntityThread(queue);
  EXPECT_TRUE(gathered.empty());
}

}  // namespace
}  // namespace quelmor
