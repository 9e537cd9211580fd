// The GLB, MTL and OBJ written in stretches by several threads at once, all three in one run of
// stretches as a large model's batch run writes them, are the one writer's files byte for byte,
// for drawings whose layers come back, never do, hold lines only, keep nothing, or are many, cut
// into stretches of every size from an item or a layer each to the whole drawing (a text longer
// than the writer's buffer); and a failed write ends every thread.
#include "batch/mesh_stretches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "memory_io.h"
#include "mesh/glb_writer.h"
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

struct Files {
  std::string glb;
  std::string obj;
  std::string mtl;
};

// The files in stretches of about `items` positions and indices (the OBJ), a sixteenth as many
// layers (the MTL) and `bytes` bytes (the GLB, with its lengths put in at the end), on `threads`
// threads.
Files Stretched(const MeshModel& model, std::size_t items, std::uint64_t bytes, int threads) {
  Files files;
  FileStretches stretches;
  GlbLengths lengths{};
  GlbJob glb{.lengths = &lengths};
  EXPECT_TRUE(PlanGlb(glb.plan, model, "quelmor test", true, bytes));
  AddGlbStretches(stretches, AddStretchedFile(stretches, StringSink(files.glb)), glb);
  const MtlJob mtl{
      .model = &model, .generator = "quelmor test", .layers = std::max<std::size_t>(1, items / 16)};
  AddMtlStretches(stretches, AddStretchedFile(stretches, StringSink(files.mtl)), mtl);
  ObjJob obj;
  PlanObjStretches(obj, model, "d.mtl", "quelmor test", items);
  AddObjStretches(stretches, AddStretchedFile(stretches, StringSink(files.obj)), obj);
  std::vector<std::thread> others;
  for (int i = 1; i < threads; ++i) others.emplace_back([&] { WriteFileStretches(stretches); });
  WriteFileStretches(stretches);
  for (std::thread& other : others) other.join();
  for (const StretchedFile& file : stretches.files) EXPECT_FALSE(file.failed);
  files.glb.replace(kGlbLengthsAt, lengths.size(), lengths.data(), lengths.size());
  return files;
}

Files Whole(const MeshModel& model) {
  Files files;
  const auto write = [](std::string& into, auto&& writer) {
    OutputWriter out{.sink = StringSink(into)};
    writer(out);
    FlushWriter(out);
  };
  write(files.glb, [&](OutputWriter& out) { EXPECT_TRUE(WriteGlb(model, out, "quelmor test")); });
  write(files.obj, [&](OutputWriter& out) { WriteObj(model, out, "d.mtl", "quelmor test"); });
  write(files.mtl, [&](OutputWriter& out) { WriteMtl(model, out, "quelmor test"); });
  return files;
}

TEST(MeshStretches, TheOneWritersBytes) {
  // Up to the whole drawing in one stretch, whose text ("many layers") outgrows a writer's
  // buffer; a GLB's part of 600 bytes holds fifty positions, or a few layers' entries.
  const std::vector<std::pair<std::size_t, std::uint64_t>> sizes = {
      {1, 600},
      {50, 4000},
      {999, 12000},
      {kStretchItems, kGlbPartBytes},
      {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::uint64_t>::max()}};
  for (const Case& c : Cases()) {
    Drawing d;
    c.build(d);
    const Files whole = Whole(d.model);
    for (const auto& [items, bytes] : sizes) {
      for (const int threads : {1, 2, 4}) {
        const Files stretched = Stretched(d.model, items, bytes, threads);
        const std::string what = std::string(c.name) + ", stretches of " + std::to_string(items) +
                                 " items and " + std::to_string(bytes) + " bytes, " +
                                 std::to_string(threads) + " threads";
        EXPECT_EQ(Parting(stretched.glb, whole.glb), "") << what;
        EXPECT_EQ(Parting(stretched.obj, whole.obj), "") << what;
        EXPECT_EQ(Parting(stretched.mtl, whole.mtl), "") << what;
      }
    }
  }
}

// A layer longer than a part is cut within its positions and within its indices, 16 bits or 32:
// the GLB is the one writer's.
TEST(MeshStretches, AGlbCutWithinItsLayers) {
  Drawing d;
  for (int i = 0; i < 40000; ++i) {
    const auto x = static_cast<float>(i % 300);
    const auto y = static_cast<float>(i / 300);
    d.Add(EntityKind::kLine, 7, {{x, y, 0}, {x, y, 1}});  // 80,000 positions: 32-bit indices
    if (i % 7 == 0) d.Add(EntityKind::kFace, 8, {{x, y, 0}, {x, y, 2}, {x, 1, 2}, {x, 1, 0}});
  }
  const Files whole = Whole(d.model);
  for (const std::uint64_t bytes : {1000, 65536, 1 << 20}) {
    EXPECT_EQ(Parting(Stretched(d.model, kStretchItems, bytes, 2).glb, whole.glb), "") << bytes;
  }
}

// The sink fails at its third write: no thread waits for ever, and the OBJ is failed.
TEST(MeshStretches, AFailedWriteEndsEveryThread) {
  Drawing d;
  AddRuns(d, 400, true, [](int run) { return run; });
  int writes = 0;
  FileStretches stretches;
  ObjJob obj;
  PlanObjStretches(obj, d.model, "d.mtl", "quelmor test", 10);
  ASSERT_GT(obj.stretches.size(), 10U);
  AddObjStretches(stretches,
                  AddStretchedFile(stretches, {.context = &writes,
                                               .write =
                                                   [](void* context, const char*, std::size_t) {
                                                     return ++*static_cast<int*>(context) < 3;
                                                   }}),
                  obj);
  std::thread beside([&] { WriteFileStretches(stretches); });
  WriteFileStretches(stretches);
  beside.join();
  EXPECT_TRUE(stretches.files[0].failed);
  EXPECT_EQ(writes, 3);  // none after the failed one
}

}  // namespace
}  // namespace quelmor::test
