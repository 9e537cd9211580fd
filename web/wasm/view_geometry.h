// What the page shows of a drawing, gathered from the entities as the converter writes them:
// the exact count of every kind on every layer, and the view's geometry (faces by their corners,
// lines and closed polylines as segments) within a budget. Past the budget an even sample is
// kept: every face and segment while they fit, then every second one, every fourth, and so on,
// so that memory stays bounded whatever the drawing's size.
//
// Faces and segments are kept in the order written, each kind in blocks of a fixed size with the
// runs of one layer among them: a drawing of thousands of layers then costs no more than one of
// a few, growing never copies what is held (fresh memory is dear: bench/RESULTS.md, "the view's
// geometry in blocks"), and the page takes the geometry a block at a time. Entities come in runs
// of one layer (a vertex list's), so the layer before is looked up first.
#ifndef QUELMOR_WEB_WASM_VIEW_GEOMETRY_H_
#define QUELMOR_WEB_WASM_VIEW_GEOMETRY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dxf/dxf_writer.h"

namespace quelmor::web {

// Segments and faces drawn at most; past it, an even sample of them. A face is 48 bytes of
// corners here, and about twice that in the page's view with its indices.
inline constexpr std::uint64_t kViewBudget = 1'000'000;

// Faces or segments in a block.
inline constexpr std::size_t kBlockItems = 65536;

// The kinds of EntityKind, each counted on every layer.
inline constexpr std::size_t kEntityKinds = 3;

struct ViewLayer {
  std::int64_t name = 0;
  std::uint64_t counts[kEntityKinds] = {};  // by EntityKind
};

// The faces (four corners of x, y, z: a triangle's fourth is its first again) or the segments
// (two ends) kept, in blocks of kBlockItems, and the runs of one layer among them (layer, items).
struct ViewItems {
  std::size_t itemFloats = 0;
  std::vector<std::unique_ptr<float[]>> blocks{};
  std::size_t size = 0;               // items kept, within the budget
  std::uint64_t seen = 0;             // items of the whole drawing
  std::vector<std::uint32_t> runs{};  // layer, items; layer, items; ...
};

struct ViewGeometry {
  std::uint64_t budget = kViewBudget;
  std::vector<ViewLayer> layers;  // in the order of their first entity
  std::unordered_map<std::int64_t, std::uint32_t> layerIndex;
  std::int64_t lastName = 0;  // the layer of the entity before, and its index
  std::uint32_t lastLayer = 0;
  ViewItems faces{.itemFloats = 12};
  ViewItems segments{.itemFloats = 6};
  std::uint64_t stride = 1;  // of each kind, every stride-th is kept
};

// The observer that feeds `geometry`.
EntityObserver ObserveInto(ViewGeometry& geometry);

}  // namespace quelmor::web

#endif  // QUELMOR_WEB_WASM_VIEW_GEOMETRY_H_
