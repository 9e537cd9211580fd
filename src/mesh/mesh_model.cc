#include "mesh/mesh_model.h"

#include "base/plain_text.h"
#include "mesh/stl_stream.h"

namespace quelmor {

namespace {

// A layer's first run of entities is gathered in room that the model keeps from one layer to
// the next: the lists of the layer before, emptied, and one welding table, emptied. A dense
// model's layers are mostly a single vertex list's, of some 30 positions and 100 indices: grown
// from empty, each list would take five or six reallocations, and each layer a table of its own.
// When the run ends, the lists are copied into lists of their size (most layers never come
// back, and a list grown by doubling holds a quarter more than it uses, on average) and the
// room goes back to the model; a layer that comes back grows its lists again and builds a table
// of its own from its positions. The reuse of buffers across iterations, which the dense
// benchmark's meshes take markedly fewer instructions with (bench/RESULTS.md, "The meshes beside
// the conversion"); the plain build (QUELMOR_PLAIN_TEXT) grows every list and table from empty.
template <typename Value>
void LendRoom(LayerList<Value>& room, LayerList<Value>& list) {
  room.clear();
  room.swap(list);
}

template <typename Value>
void TakeRoomBack(LayerList<Value>& room, LayerList<Value>& list, LayerArena* arena) {
  room.swap(list);
  list = LayerList<Value>(room.begin(), room.end(), LayerAllocator<Value>(arena));
}

void EnterLayer(MeshModel& model, MeshLayer& layer) {
  if (kPlainText || !model.keepLayers) return;
  EmptyWeld(model.weld);
  LendRoom(model.roomPositions, layer.positions);
  LendRoom(model.roomTriangles, layer.triangles);
  LendRoom(model.roomSegments, layer.segments);
}

void LeaveLayer(MeshModel& model, MeshLayer& layer) {
  if (layer.left) return;
  layer.left = true;
  if (kPlainText || !model.keepLayers) return;
  LayerArena* const arena = model.arena.get();
  TakeRoomBack(model.roomPositions, layer.positions, arena);
  TakeRoomBack(model.roomTriangles, layer.triangles, arena);
  TakeRoomBack(model.roomSegments, layer.segments, arena);
}

// The welding table of a layer: the model's while its first run lasts.
WeldTable& WeldOf(MeshModel& model, MeshLayer& layer) {
  if (!kPlainText && !layer.left) return model.weld;
  if (layer.weld == nullptr) layer.weld = std::make_unique<WeldTable>();
  return *layer.weld;
}

// Out of line: the entity's layer is mostly the one before, which LayerOf finds by itself.
[[gnu::noinline]] MeshLayer& ChangeLayer(MeshModel& model, std::int64_t name) {
  if (model.lastLayer != nullptr) LeaveLayer(model, *model.lastLayer);
  const auto index = static_cast<std::uint32_t>(model.layers.size());
  bool added = false;
  const std::uint32_t found = FindOrAddLayer(model.layerIndex, name, index, &added);
  if (added) {
    model.layers.push_back({.name = name});
    EnterLayer(model, model.layers.back());
  }
  model.lastLayer = &model.layers[found];
  return *model.lastLayer;
}

MeshLayer& LayerOf(MeshModel& model, std::int64_t name) {
  if (model.lastLayer != nullptr && model.lastLayer->name == name) return *model.lastLayer;
  return ChangeLayer(model, name);
}

// Whether the triangle (a, b, c) is kept, counted either way: it is not when two of its corners
// are equal (`equal_corners`).
bool KeepTriangle(MeshModel& model, bool equal_corners, const EntityPoint& a, const EntityPoint& b,
                  const EntityPoint& c) {
  if (equal_corners) {
    ++model.counts.trianglesDropped;
    return false;
  }
  ++model.counts.trianglesKept;
  if (model.stl != nullptr) WriteStlTriangle(*model.stl, a, b, c);
  return true;
}

// The face's two triangles, (c0, c1, c2) and (c0, c2, c3). Each corner is welded once, in the
// order the triangles name them: the shared corners c0 and c2 are compared and looked up once,
// not twice.
void AddFace(MeshModel& model, MeshLayer* kept, const EntityPoint* c) {
  const bool same02 = SamePoint(c[0], c[2]);
  const bool first = KeepTriangle(model, same02 || SamePoint(c[0], c[1]) || SamePoint(c[1], c[2]),
                                  c[0], c[1], c[2]);
  const bool second = KeepTriangle(model, same02 || SamePoint(c[2], c[3]) || SamePoint(c[0], c[3]),
                                   c[0], c[2], c[3]);
  if (kept == nullptr || !(first || second)) return;
  MeshLayer& layer = *kept;
  WeldTable& table = WeldOf(model, layer);
  const auto weld = [&](const EntityPoint& point) { return Weld(table, layer.positions, point); };
  const std::uint32_t i0 = weld(c[0]);
  const std::uint32_t i1 = first ? weld(c[1]) : 0;
  const std::uint32_t i2 = weld(c[2]);
  if (first) layer.triangles.insert(layer.triangles.end(), {i0, i1, i2});
  if (second) layer.triangles.insert(layer.triangles.end(), {i0, i2, weld(c[3])});
}

void AddSegment(MeshModel& model, MeshLayer* kept, const EntityPoint& a, const EntityPoint& b) {
  if (SamePoint(a, b)) {
    ++model.counts.segmentsDropped;
    return;
  }
  ++model.counts.segmentsKept;
  if (kept != nullptr) {
    WeldTable& table = WeldOf(model, *kept);
    kept->segments.push_back(Weld(table, kept->positions, a));
    kept->segments.push_back(Weld(table, kept->positions, b));
  }
}

void Observe(void* context, EntityKind kind, std::int64_t layer_name, const EntityPoint* points,
             std::size_t count) {
  auto& model = *static_cast<MeshModel*>(context);
  // Without the layers (the STL alone, the page's counts) only the counts and the STL's
  // triangles are taken: the layers' entries were most of the memory of an STL alone.
  MeshLayer* const layer = model.keepLayers ? &LayerOf(model, layer_name) : nullptr;
  if (kind == EntityKind::kFace && count == 4) {
    AddFace(model, layer, points);
  } else if (kind == EntityKind::kLine && count == 2) {
    AddSegment(model, layer, points[0], points[1]);
  } else if (kind == EntityKind::kPolyline) {
    // Closed: an edge from each vertex to the next, the last to the first (for a single vertex,
    // an edge of no length, dropped as such).
    for (std::size_t i = 0; i < count; ++i) {
      AddSegment(model, layer, points[i], points[(i + 1) % count]);
    }
  }
}

}  // namespace

void KeepLayersInLargeBlocks(MeshModel& model, void (*advise)(void* block, std::size_t size)) {
  model.arena = std::make_unique<LayerArena>();
  model.arena->newBlock = advise;
  model.layers = MeshLayers(LayerAllocator<MeshLayer>(model.arena.get()));
  model.layerIndex.slots = LayerList<LayerSlot>(LayerAllocator<LayerSlot>(model.arena.get()));
}

EntityObserver ObserveMesh(MeshModel& model) {
  return {.context = &model, .entity = Observe};
}

}  // namespace quelmor
