#include "view_geometry.h"

#include <algorithm>

namespace quelmor::web {
namespace {

float* ItemAt(ViewItems& items, std::size_t item) {
  return items.blocks[item / kBlockItems].get() + (item % kBlockItems) * items.itemFloats;
}

// One face or segment of the drawing on `layer`, kept when its number is a multiple of the
// stride.
void Add(ViewItems& items, std::uint64_t stride, std::uint32_t layer, const float* values) {
  if (items.seen++ % stride != 0) return;
  if (items.size / kBlockItems == items.blocks.size()) {
    // Left as it is: every float of it is written before it is read.
    items.blocks.emplace_back(new float[kBlockItems * items.itemFloats]);
  }
  std::copy(values, values + items.itemFloats, ItemAt(items, items.size));
  ++items.size;
  const std::size_t runs = items.runs.size();
  if (runs > 0 && items.runs[runs - 2] == layer) {
    ++items.runs[runs - 1];
  } else {
    items.runs.insert(items.runs.end(), {layer, 1});
  }
}

// Keeps every second item (the first, the third, ...), in place, front to back: with the stride
// doubled, those are the items whose number is a multiple of it.
void Halve(ViewItems& items) {
  std::size_t kept = 0;
  for (std::size_t item = 0; item < items.size; item += 2, ++kept) {
    const float* from = ItemAt(items, item);
    std::copy(from, from + items.itemFloats, ItemAt(items, kept));
  }
  std::vector<std::uint32_t> runs;
  std::size_t at = 0;
  for (std::size_t run = 0; run < items.runs.size(); run += 2) {
    const std::uint32_t layer = items.runs[run];
    const std::size_t end = at + items.runs[run + 1];
    // The even positions in [at, end).
    const auto even = static_cast<std::uint32_t>((end + 1) / 2 - (at + 1) / 2);
    at = end;
    if (even == 0) continue;
    if (!runs.empty() && runs[runs.size() - 2] == layer) {
      runs.back() += even;
    } else {
      runs.insert(runs.end(), {layer, even});
    }
  }
  items.runs = std::move(runs);
  items.size = kept;
  items.blocks.resize((kept + kBlockItems - 1) / kBlockItems);
}

std::uint32_t LayerOf(ViewGeometry& geometry, std::int64_t name) {
  if (!geometry.layers.empty() && name == geometry.lastName) return geometry.lastLayer;
  const auto index = static_cast<std::uint32_t>(geometry.layers.size());
  auto [found, added] = geometry.layerIndex.try_emplace(name, index);
  if (added) geometry.layers.push_back({.name = name});
  geometry.lastName = name;
  geometry.lastLayer = found->second;
  return found->second;
}

void AddSegment(ViewGeometry& geometry, std::uint32_t layer, const EntityPoint& a,
                const EntityPoint& b) {
  const float ends[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
  Add(geometry.segments, geometry.stride, layer, ends);
}

void Observe(void* context, EntityKind kind, std::int64_t layer_name, const EntityPoint* points,
             std::size_t count) {
  auto& geometry = *static_cast<ViewGeometry*>(context);
  const std::uint32_t layer = LayerOf(geometry, layer_name);
  ++geometry.layers[layer].counts[static_cast<std::size_t>(kind)];
  if (kind == EntityKind::kFace && count == 4) {
    const float corners[12] = {points[0].x, points[0].y, points[0].z, points[1].x,
                               points[1].y, points[1].z, points[2].x, points[2].y,
                               points[2].z, points[3].x, points[3].y, points[3].z};
    Add(geometry.faces, geometry.stride, layer, corners);
  } else if (kind == EntityKind::kLine && count == 2) {
    AddSegment(geometry, layer, points[0], points[1]);
  } else if (kind == EntityKind::kPolyline && count >= 2) {
    // Closed: a segment per vertex.
    for (std::size_t i = 0; i < count; ++i) {
      AddSegment(geometry, layer, points[i], points[(i + 1) % count]);
    }
  }
  // The first of each kind stays, whatever the budget.
  const std::uint64_t budget = std::max<std::uint64_t>(geometry.budget, 2);
  while (geometry.faces.size + geometry.segments.size > budget) {
    geometry.stride *= 2;
    Halve(geometry.faces);
    Halve(geometry.segments);
  }
}

}  // namespace

EntityObserver ObserveInto(ViewGeometry& geometry) {
  return {.context = &geometry, .entity = Observe};
}

}  // namespace quelmor::web
