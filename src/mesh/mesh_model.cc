#include "mesh/mesh_model.h"

#include "mesh/stl_stream.h"

namespace quelmor {

namespace {

MeshLayer& LayerOf(MeshModel& model, std::int64_t name) {
  if (!model.layers.empty() && model.layers[model.lastLayer].name == name) {
    return model.layers[model.lastLayer];
  }
  const auto index = static_cast<std::uint32_t>(model.layers.size());
  auto [found, added] = model.layerIndex.try_emplace(name, index);
  if (added) model.layers.push_back({.name = name});
  model.lastLayer = found->second;
  return model.layers[found->second];
}

void AddTriangle(MeshModel& model, MeshLayer& layer, const EntityPoint& a, const EntityPoint& b,
                 const EntityPoint& c) {
  if (SamePoint(a, b) || SamePoint(b, c) || SamePoint(a, c)) {
    ++model.counts.trianglesDropped;
    return;
  }
  ++model.counts.trianglesKept;
  if (model.stl != nullptr) WriteStlTriangle(*model.stl, a, b, c);
  if (model.keepLayers) {
    layer.triangles.push_back(Weld(layer.weld, layer.positions, a));
    layer.triangles.push_back(Weld(layer.weld, layer.positions, b));
    layer.triangles.push_back(Weld(layer.weld, layer.positions, c));
  }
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
    AddTriangle(model, layer, points[0], points[1], points[2]);
    AddTriangle(model, layer, points[0], points[2], points[3]);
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
