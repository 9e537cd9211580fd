#include "view_geometry.h"

#include <algorithm>

namespace quelmor::web {
namespace {

// Segments and faces of one entity as the view draws it: a closed polyline has a segment per
// vertex (none with fewer than two).
std::uint64_t PrimitivesOf(EntityKind kind, std::size_t count) {
  if (kind == EntityKind::kPolyline) return count >= 2 ? count : 0;
  return 1;
}

void Push(std::vector<float>& to, const EntityPoint& point) {
  to.insert(to.end(), {point.x, point.y, point.z});
}

void Append(ViewLayer& layer, EntityKind kind, const EntityPoint* points, std::size_t count) {
  if (kind == EntityKind::kFace && count == 4) {
    for (std::size_t i = 0; i < 4; ++i) Push(layer.faces, points[i]);
  } else if (kind == EntityKind::kLine && count == 2) {
    Push(layer.segments, points[0]);
    Push(layer.segments, points[1]);
  } else if (kind == EntityKind::kPolyline && count >= 2) {
    for (std::size_t i = 0; i < count; ++i) {
      Push(layer.segments, points[i]);
      Push(layer.segments, points[(i + 1) % count]);
    }
  }
}

// Keeps, of the entities kept, those whose number is a multiple of the (doubled) stride: every
// second one. In place, front to back.
void Thin(ViewGeometry& geometry) {
  geometry.stride *= 2;
  geometry.keptPrimitives = 0;
  for (ViewLayer& layer : geometry.layers) {
    std::size_t to = 0;
    std::uint32_t faceFloatsKept = 0;
    std::uint32_t segments = 0;
    std::uint32_t facesFrom = 0;
    std::uint32_t segmentsFrom = 0;
    for (const ViewLayer::Kept& kept : layer.kept) {
      if (kept.number % geometry.stride == 0) {
        float* const faces = layer.faces.data();
        float* const lines = layer.segments.data();
        std::copy(faces + facesFrom, faces + kept.facesEnd, faces + faceFloatsKept);
        std::copy(lines + segmentsFrom, lines + kept.segmentsEnd, lines + segments);
        const std::uint32_t faceFloats = kept.facesEnd - facesFrom;
        const std::uint32_t segmentFloats = kept.segmentsEnd - segmentsFrom;
        faceFloatsKept += faceFloats;
        segments += segmentFloats;
        // A face counts one; a line or polyline, its segments.
        geometry.keptPrimitives += faceFloats > 0 ? 1 : segmentFloats / 6;
        layer.kept[to++] = {kept.number, faceFloatsKept, segments};
      }
      facesFrom = kept.facesEnd;
      segmentsFrom = kept.segmentsEnd;
    }
    layer.kept.resize(to);
    layer.faces.resize(faceFloatsKept);
    layer.segments.resize(segments);
  }
}

void Observe(void* context, EntityKind kind, std::int64_t layerName, const EntityPoint* points,
             std::size_t count) {
  auto& geometry = *static_cast<ViewGeometry*>(context);
  auto [found, added] = geometry.layerIndex.try_emplace(layerName, geometry.layers.size());
  if (added) geometry.layers.push_back({.name = layerName});
  ViewLayer& layer = geometry.layers[found->second];
  ++layer.counts[static_cast<std::size_t>(kind)];
  const std::uint64_t number = geometry.entities++;
  const std::uint64_t primitives = PrimitivesOf(kind, count);
  geometry.primitives += primitives;
  if (number % geometry.stride != 0) return;
  Append(layer, kind, points, count);
  layer.kept.push_back({number, static_cast<std::uint32_t>(layer.faces.size()),
                        static_cast<std::uint32_t>(layer.segments.size())});
  geometry.keptPrimitives += primitives;
  while (geometry.keptPrimitives > geometry.budget) Thin(geometry);
}

}  // namespace

EntityObserver ObserveInto(ViewGeometry& geometry) {
  return {.context = &geometry, .entity = Observe};
}

}  // namespace quelmor::web
