// The mesh files of a large random drawing keep their bytes: digests of the GLB, OBJ, MTL and STL
// pinned from the writers before their fast paths (flat tables, welding inline, the JSON an entry
// at a time, the indices in two look-ups) were made, so that the fast paths and their plain
// rules (the plain-text build runs this too) are checked to write the same files. The drawing
// has thousands of layers, some coming back after others, faces with repeated corners, zeros of
// either sign, fractions, numbers past the digits' table and a layer of more than 65,535
// positions (32-bit indices, and OBJ indices past 100,000). The GLB written in one pass, its
// lengths put in afterwards, is the same file, and so is the OBJ written by threads in stretches;
// and so are the files of layers kept in an arena, as a batch run keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "batch/mesh_stretches.h"
#include "batch/ready_blocks.h"
#include "memory_io.h"
#include "mesh/glb_writer.h"
#include "mesh/mesh_model.h"
#include "mesh/obj_writer.h"
#include "mesh/stl_stream.h"
#include "seeded_random.h"
#include "text_parting.h"

namespace quelmor::test {
namespace {

// FNV-1a, 64 bits: a digest that needs no library and is the same everywhere.
std::uint64_t Digest(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325U;
  for (const char c : bytes) {
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x100000001B3U;
  }
  return hash;
}

float Coordinate(SeededRandom& random) {
  switch (random.Below(10)) {
    case 0:
      return -0.0F;
    case 1:
      return static_cast<float>(random.Between<std::int32_t>(-400, 400)) / 4;  // fractions
    case 2:
      return static_cast<float>(random.Between<std::int32_t>(-40000, 40000));  // past the table
    default:
      return static_cast<float>(random.Between<std::int32_t>(-1000, 1000));
  }
}

struct Files {
  std::string glb;
  std::string glbStretched;
  std::string obj;
  std::string objStretched;
  std::string mtl;
  std::string stl;
};

Files RandomDrawingFiles(bool arena) {
  Files files;
  OutputWriter stl_out{.sink = StringSink(files.stl)};
  StlStream stl{.out = &stl_out};
  MeshModel model{.keepLayers = true, .stl = &stl};
  if (arena) KeepLayersInLargeBlocks(model, [](void*, std::size_t) {});
  BeginStl(stl);
  const EntityObserver observer = ObserveMesh(model);
  SeededRandom random(25);
  std::int64_t layer = 0;
  std::int64_t next_layer = 1000;
  std::vector<EntityPoint> pool(24);
  for (int entity = 0; entity < 150000; ++entity) {
    if (entity % 40 == 0) {
      // A run on a new layer, on one of a few that come back, or on any earlier one.
      const std::uint32_t pick = random.Below(10);
      layer = pick < 6   ? next_layer++
              : pick < 9 ? 500 + random.Below(4)
                         : random.Between<std::int64_t>(1000, next_layer - 1);
      for (EntityPoint& p : pool) p = {Coordinate(random), Coordinate(random), Coordinate(random)};
    }
    const auto corner = [&] { return pool[random.Below(pool.size())]; };
    const std::uint32_t kind = random.Below(10);
    if (kind < 6) {
      const EntityPoint c0 = corner();
      const EntityPoint c3 = random.OneIn(3) ? c0 : corner();  // a triangle, as the drawing has it
      const std::vector<EntityPoint> corners = {c0, corner(), corner(), c3};
      observer.entity(observer.context, EntityKind::kFace, layer, corners.data(), 4);
    } else if (kind < 9) {
      const std::vector<EntityPoint> ends = {corner(), corner()};
      observer.entity(observer.context, EntityKind::kLine, layer, ends.data(), 2);
    } else {
      std::vector<EntityPoint> vertices(random.Between<std::size_t>(1, 8));
      for (EntityPoint& v : vertices) v = corner();
      observer.entity(observer.context, EntityKind::kPolyline, layer, vertices.data(),
                      vertices.size());
    }
  }
  // One layer of 70,000 distinct positions.
  for (int i = 0; i < 35000; ++i) {
    const auto x = static_cast<float>(i % 300);
    const auto y = static_cast<float>(i / 300);
    const std::vector<EntityPoint> ends = {{x, y, 0}, {x, y, 1}};
    observer.entity(observer.context, EntityKind::kLine, 7, ends.data(), 2);
  }
  FlushWriter(stl_out);
  const auto header = StlHeader(stl, "quelmor test");
  files.stl.replace(0, header.size(), header.data(), header.size());
  const auto write = [](std::string& into, auto&& writer) {
    OutputWriter out{.sink = StringSink(into)};
    writer(out);
    FlushWriter(out);
  };
  write(files.glb, [&](OutputWriter& out) { EXPECT_TRUE(WriteGlb(model, out, "quelmor test")); });

  write(files.obj, [&](OutputWriter& out) { WriteObj(model, out, "random.mtl", "quelmor test"); });
  write(files.mtl, [&](OutputWriter& out) { WriteMtl(model, out, "quelmor test"); });
  // Shared between three threads, the GLB in its parts, with its lengths put in at the end, and
  // the OBJ in stretches of some 5,000 positions and indices, as a large model's batch run writes
  // them.
  FileStretches stretches;
  GlbLengths lengths{};
  GlbJob glb{.lengths = &lengths};
  EXPECT_TRUE(PlanGlb(glb.plan, model, "quelmor test", true));
  AddGlbStretches(stretches, AddStretchedFile(stretches, StringSink(files.glbStretched)), glb);
  ObjJob obj;
  PlanObjStretches(obj, model, "random.mtl", "quelmor test", 5000);
  AddObjStretches(stretches, AddStretchedFile(stretches, StringSink(files.objStretched)), obj);
  std::thread second([&] { WriteFileStretches(stretches); });
  std::thread third([&] { WriteFileStretches(stretches); });
  WriteFileStretches(stretches);
  second.join();
  third.join();
  files.glbStretched.replace(kGlbLengthsAt, lengths.size(), lengths.data(), lengths.size());
  return files;
}

TEST(MeshBytes, ARandomDrawingsFilesKeepTheirDigests) {
  const Files files = RandomDrawingFiles(false);
  EXPECT_EQ(files.glb.size(), 4904928U);
  EXPECT_EQ(Digest(files.glb), 14187765766150672125U);
  EXPECT_EQ(Parting(files.glbStretched, files.glb), "");
  EXPECT_EQ(files.obj.size(), 6923030U);
  EXPECT_EQ(Digest(files.obj), 3857630549312904652U);
  EXPECT_EQ(Parting(files.objStretched, files.obj), "");
  EXPECT_EQ(files.mtl.size(), 148177U);
  EXPECT_EQ(Digest(files.mtl), 2186397791565071287U);
  EXPECT_EQ(files.stl.size(), 6628234U);
  EXPECT_EQ(Digest(files.stl), 13313150997053876710U);
}

TEST(MeshBytes, LayersKeptInAnArenaGiveTheSameFiles) {
  const Files plain = RandomDrawingFiles(false);
  const Files kept = RandomDrawingFiles(true);
  EXPECT_EQ(Digest(kept.glb), Digest(plain.glb));
  EXPECT_EQ(Digest(kept.obj), Digest(plain.obj));
  EXPECT_EQ(Digest(kept.objStretched), Digest(plain.obj));
  EXPECT_EQ(Digest(kept.mtl), Digest(plain.mtl));
  EXPECT_EQ(Digest(kept.stl), Digest(plain.stl));
}

// The layers in the arena's blocks and, past a megabyte, the table of their names in whole large
// pages, the blocks made by the arena or made ready by a thread beside it: a drawing of 40,000
// layers, each a face and a line, gives the same files every way (the plain build keeps all in
// the heap).
TEST(MeshBytes, ManyLayersInLargePagesGiveTheSameFiles) {
  struct Written {
    std::string files;  // the GLB and the OBJ
    bool inLargePages = false;
  };
  enum class Room { kHeap, kArena, kReadyBlocks };
  const auto write = [](Room kept_in) {
    MeshModel model{.keepLayers = true};
    ReadyBlocks blocks;
    if (kept_in != Room::kHeap) KeepLayersInLargeBlocks(model, [](void*, std::size_t) {});
    if (kept_in == Room::kReadyBlocks) {
      StartReadyBlocks(blocks, [](void*, std::size_t) {});
      model.arena->readyBlock = TakeReadyBlock;
      model.arena->readyContext = &blocks;
    }
    const EntityObserver observer = ObserveMesh(model);
    for (int layer = 0; layer < 40000; ++layer) {
      const auto x = static_cast<float>(layer);
      const EntityPoint corners[4] = {{x, 0, 0}, {x, 1, 0}, {x, 1, 1}, {x, 0, 1}};
      observer.entity(observer.context, EntityKind::kFace, layer, corners, 4);
      observer.entity(observer.context, EntityKind::kLine, layer, corners, 2);
    }
    FinishReadyBlocks(blocks);
    const auto aligned = [](const void* room) {
      return reinterpret_cast<std::uintptr_t>(room) % kArenaBlock == 0;
    };
    const auto in_arena = [&](const void* room) {
      if (model.arena == nullptr) return false;
      const auto* at = static_cast<const char*>(room);
      return std::any_of(
          model.arena->blocks.begin(), model.arena->blocks.end(),
          [&](const auto& block) { return at >= block.get() && at < block.get() + kArenaBlock; });
    };
    Written written;
    written.inLargePages = in_arena(&model.layers.front()) && in_arena(&model.layers.back()) &&
                           aligned(model.layerIndex.slots.data());
    std::string obj;
    OutputWriter glb_out{.sink = StringSink(written.files)};
    EXPECT_TRUE(WriteGlb(model, glb_out, "quelmor test"));
    FlushWriter(glb_out);
    OutputWriter obj_out{.sink = StringSink(obj)};
    WriteObj(model, obj_out, "many.mtl", "quelmor test");
    FlushWriter(obj_out);
    written.files += obj;
    return written;
  };
  const Written heap = write(Room::kHeap);
  for (const Room room : {Room::kArena, Room::kReadyBlocks}) {
    const Written large = write(room);
    EXPECT_EQ(large.inLargePages, !kPlainText);
    EXPECT_EQ(Parting(large.files, heap.files), "");
  }
}

}  // namespace
}  // namespace quelmor::test
