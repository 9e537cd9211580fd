// The OBJ written in stretches by several threads at once is the one writer's file byte for
// byte, for drawings whose layers come back, never do, hold lines only, keep nothing, or are
// many, cut into stretches of every size from a layer each to the whole drawing (a text longer
// than the writer's buffer); and a failed write ends every thread.
#include "batch/obj_stretches.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "memory_io.h"
#include "mesh/obj_writer.h"
#include "seeded_random.h"
#include "text_parting.h"

namespace quelmor::test {
namespace {

struct Drawing {
  MeshModel model{.keepLayers = true};
  EntityObserver observer = ObserveMesh(model);
  void Add(EntityKind kind, std::int64_t layer, std::vector<EntityPoint> points) {
    observer.entity(observer.context, kind, layer, points.data(), points.size());
  }
};

EntityPoint Point(SeededRandom& random) {
  return {static_cast<float>(random.Between<std::int32_t>(-40, 40)),
          static_cast<float>(random.Between<std::int32_t>(-40, 40)) / 4,
          static_cast<float>(random.Between<std::int32_t>(-40000, 40000))};
}

// `runs` runs of entities, each on the layer `layer_of` gives it.
void AddRuns(Drawing& d, int runs, bool faces, const std::function<std::int64_t(int)>& layer_of) {
  SeededRandom random(static_cast<std::uint64_t>(runs));
  for (int run = 0; run < runs; ++run) {
    const std::int64_t layer = layer_of(run);
    for (int i = 0; i < 12; ++i) {
      if (faces && i % 3 != 2) {
        d.Add(EntityKind::kFace, layer,
              {Point(random), Point(random), Point(random), Point(random)});
      } else {
        d.Add(EntityKind::kLine, layer, {Point(random), Point(random)});
      }
    }
  }
}

struct Case {
  const char* name;
  std::function<void(Drawing&)> build;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> kCases = {
      {"nothing", [](Drawing&) {}},
      {"one layer", [](Drawing& d) { AddRuns(d, 1, true, [](int) { return 4; }); }},
      {"no layer comes back",
       [](Drawing& d) { AddRuns(d, 300, true, [](int run) { return 1000 + run; }); }},
      {"the first comes back at once",
       [](Drawing& d) { AddRuns(d, 300, true, [](int run) { return run % 2 == 0 ? 7 : run; }); }},
      {"the first comes back last",
       [](Drawing& d) { AddRuns(d, 300, true, [](int run) { return run == 299 ? 0 : run; }); }},
      {"a few come back often",
       [](Drawing& d) {
         AddRuns(d, 300, true, [](int run) { return run % 3 == 0 ? 500 + run % 4 : run; });
       }},
      {"lines only", [](Drawing& d) { AddRuns(d, 200, false, [](int run) { return run % 50; }); }},
      {"layers that keep nothing between",
       [](Drawing& d) {
         for (std::int64_t layer = 0; layer < 200; ++layer) {
           const EntityPoint p{static_cast<float>(layer), 1, 2};
           if (layer % 3 == 0) {
             d.Add(EntityKind::kLine, layer, {p, p});  // dropped: of no length
           } else {
             d.Add(EntityKind::kFace, layer, {p, {0, 0, 0}, {0, 5, 0}, p});
           }
         }
       }},
      {"many layers", [](Drawing& d) { AddRuns(d, 5000, true, [](int run) { return run; }); }},
  };
  return kCases;
}

std::string Stretched(const MeshModel& model, std::size_t items, int threads) {
  std::string bytes;
  ObjStretches obj;
  PlanObjStretches(obj, model, StringSink(bytes), "d.mtl", "quelmor test", items);
  std::vector<std::thread> others;
  for (int i = 1; i < threads; ++i) others.emplace_back([&] { WriteObjStretches(obj); });
  WriteObjStretches(obj);
  for (std::thread& other : others) other.join();
  EXPECT_FALSE(obj.failed);
  return bytes;
}

TEST(ObjStretches, TheOneWritersBytes) {
  for (const Case& c : Cases()) {
    Drawing d;
    c.build(d);
    std::string whole;
    OutputWriter out{.sink = StringSink(whole)};
    WriteObj(d.model, out, "d.mtl", "quelmor test");
    FlushWriter(out);
    // Up to the whole drawing in one stretch, whose text ("many layers") outgrows a writer's
    // buffer.
    for (const std::size_t items : {std::size_t{1}, std::size_t{50}, std::size_t{999},
                                    kStretchItems, std::numeric_limits<std::size_t>::max()}) {
      for (const int threads : {1, 2, 4}) {
        EXPECT_EQ(Parting(Stretched(d.model, items, threads), whole), "")
            << c.name << ", " << items << " items a stretch, " << threads << " threads";
      }
    }
  }
}

// The sink fails at its third write: no thread waits for ever, and the OBJ is failed.
TEST(ObjStretches, AFailedWriteEndsEveryThread) {
  Drawing d;
  AddRuns(d, 400, true, [](int run) { return run; });
  int writes = 0;
  ObjStretches obj;
  PlanObjStretches(obj, d.model,
                   {.context = &writes,
                    .write = [](void* context, const char*,
                                std::size_t) { return ++*static_cast<int*>(context) < 3; }},
                   "d.mtl", "quelmor test", 10);
  ASSERT_GT(obj.stretches.size(), 10U);
  std::thread beside([&] { WriteObjStretches(obj); });
  WriteObjStretches(obj);
  beside.join();
  EXPECT_TRUE(obj.failed);
  EXPECT_EQ(writes, 3);  // none after the failed one
}

}  // namespace
}  // namespace quelmor::test
