// What the page shows of a drawing, gathered from the entities as the converter writes them:
// the exact count of every kind on every layer, and the view's geometry (faces by their corners,
// lines and closed polylines as segments, per layer) within a budget. Past the budget an even
// sample is kept: every entity while they fit, then every second one, every fourth, and so on,
// so that memory stays bounded whatever the drawing's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "dxf/dxf_writer.h"

namespace quelmor::web {

// Segments and faces drawn at most; past it, an even sample of the entities. A million faces
// are 48 MB of corners here, and about twice that in the page's view with its indices.
inline constexpr std::uint64_t kViewBudget = 1'000'000;

struct ViewLayer {
  std::int64_t name = 0;
  std::uint64_t counts[3] = {0, 0, 0};  // by EntityKind
  std::vector<float> faces;             // x, y, z of each corner, four corners a face (a
                                        // triangle's fourth is its first again)
  std::vector<float> segments;          // x, y, z of each end, two ends a segment
  // The entities kept, in order: each one's number among all entities and where its floats end.
  struct Kept {
    std::uint64_t number;
    std::uint32_t facesEnd;
    std::uint32_t segmentsEnd;
  };
  std::vector<Kept> kept;
};

struct ViewGeometry {
  std::uint64_t budget = kViewBudget;
  std::vector<ViewLayer> layers;  // in the order of their first entity
  std::unordered_map<std::int64_t, std::size_t> layerIndex;
  std::uint64_t entities = 0;
  std::uint64_t primitives = 0;      // segments and faces of every entity
  std::uint64_t keptPrimitives = 0;  // of the entities kept
  std::uint64_t stride = 1;          // every stride-th entity is kept
};

// The observer that feeds `geometry`.
EntityObserver ObserveInto(ViewGeometry& geometry);

}  // namespace quelmor::web
