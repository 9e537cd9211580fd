#include "mesh/mesh_model.h"

#include "base/plain_text.h"
#include "mesh/stl_stream.h"

namespace quelmor {

namespace {

// Room for the first run of a layer's entities, made at once: a dense model's layers are mostly
// a single vertex list's, of some 30 positions and 100 indices, which a vector grown from empty
// reaches in five or six reallocations, each a copy and a free. Reserved so (the common advice
// for vectors whose size is about known), the dense benchmark's meshes take markedly fewer
// instructions (bench/RESULTS.md, "The meshes' fast paths"); the plain build
// (QUELMOR_PLAIN_TEXT) grows them from empty.
inline constexpr std::size_t kFirstPositions = 16;
inline constexpr std::size_t kFirstTriangleIndices = 48;
inline constexpr std::size_t kFirstSegmentIndices = 16;

void ReserveFirstRun(MeshLayer& layer) {
  layer.positions.reserve(kFirstPositions);
  layer.triangles.reserve(kFirstTriangleIndices);
  layer.segments.reserve(kFirstSegmentIndices);
}

// A layer's lists cut to their size when its first run of entities ends: most layers never come
// back, and a vector grown by doubling holds a quarter more than it uses, on average. On the
// 64 MiB dense benchmark this took 23 MiB off the peak (bench/RESULTS.md, "The meshes' fast
// paths"); a layer that comes back grows again as before.
void LeaveLayer(MeshLayer& layer) {
  if (layer.left) return;
  layer.left = true;
  layer.positions.shrink_to_fit();
  layer.triangles.shrink_to_fit();
  layer.segments.shrink_to_fit();
}

MeshLayer& LayerOf(MeshModel& model, std::int64_t name) {
  if (!model.layers.empty() && model.layers[model.lastLayer].name == name) {
    return model.layers[model.lastLayer];
  }
  if (!model.layers.empty()) LeaveLayer(model.layers[model.lastLayer]);
  const auto index = static_cast<std::uint32_t>(model.layers.size());
  bool added = false;
  model.lastLayer = FindOrAddLayer(model.layerIndex, name, index, &added);
  if (added) {
    model.layers.push_back({.name = name});
    if (!kPlainText && model.keepLayers) ReserveFirstRun(model.layers.back());
  }
  return model.layers[model.lastLayer];
}

// Whether the triangle is kept, counted either way.
bool KeepTriangle(MeshModel& model, const EntityPoint& a, const EntityPoint& b,
                  const EntityPoint& c) {
  if (SamePoint(a, b) || SamePoint(b, c) || SamePoint(a, c)) {
    ++model.counts.trianglesDropped;
    return false;
  }
  ++model.counts.trianglesKept;
  if (model.stl != nullptr) WriteStlTriangle(*model.stl, a, b, c);
  return true;
}

// The face's two triangles, (c0, c1, c2) and (c0, c2, c3). Each corner is welded once, in the
// order the triangles name them: the shared corners c0 and c2 are looked up once, not twice.
void AddFace(MeshModel& model, MeshLayer& layer, const EntityPoint* c) {
  const bool first = KeepTriangle(model, c[0], c[1], c[2]);
  const bool second = KeepTriangle(model, c[0], c[2], c[3]);
  if (!model.keepLayers || !(first || second)) return;
  const auto weld = [&layer](const EntityPoint& point) {
    return Weld(layer.weld, layer.positions, point);
  };
  const std::uint32_t i0 = weld(c[0]);
  const std::uint32_t i1 = first ? weld(c[1]) : 0;
  const std::uint32_t i2 = weld(c[2]);
  if (first) layer.triangles.insert(layer.triangles.end(), {i0, i1, i2});
  if (second) layer.triangles.insert(layer.triangles.end(), {i0, i2, weld(c[3])});
}

void AddSegment(MeshModel& model, MeshLayer& layer, const EntityPoint& a, const EntityPoint& b) {
  if (SamePoint(a, b)) {
    ++model.counts.segmentsDropped;
    return;
  }
  ++model.counts.segmentsKept;
  if (model.keepLayers) {
    layer.segments.push_back(Weld(layer.weld, layer.positions, a));
    layer.segments.push_back(Weld(layer.weld, layer.positions, b));
  }
}

void Observe(void* context, EntityKind kind, std::int64_t layer_name, const EntityPoint* points,
             std::size_t count) {
  auto& model = *static_cast<MeshModel*>(context);
  MeshLayer& layer = LayerOf(model, layer_name);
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

EntityObserver ObserveMesh(MeshModel& model) {
  return {.context = &model, .entity = Observe};
}

}  // namespace quelmor
