// The meshes of a drawing, gathered from its entities as the converter writes them, by the one
// rule that every mesh format follows. Per layer (the drawing's layer name): each 3DFACE with
// corners c0..c3 gives the triangles (c0, c1, c2) and (c0, c2, c3), in that order and winding,
// each dropped when two of its corners are equal; each LINE gives a segment and each closed
// POLYLINE its n edges, the closing one included; a segment whose ends are equal is dropped.
// Entities keep their order.
//
// The formats that group by layer (GLB, OBJ) need the whole drawing first, since a layer may come
// back after others: each layer keeps its positions welded (no position twice), through one
// table of its own, and the indices of its triangles and segments. STL needs no layers and takes
// each triangle as it comes, through `stl`.
#ifndef QUELMOR_MESH_MESH_MODEL_H_
#define QUELMOR_MESH_MESH_MODEL_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "dxf/dxf_writer.h"
#include "mesh/layer_arena.h"
#include "mesh/layer_table.h"
#include "mesh/weld_table.h"

namespace quelmor {

struct StlStream;

struct MeshLayer {
  std::int64_t name = 0;
  LayerList<EntityPoint> positions{};  // welded, in drawing axes
  // Once it comes back after another layer (the model's before), and in the plain build: a
  // pointer, so that a dense model's tens of thousands of layers, most of which never come back,
  // are half the size.
  std::unique_ptr<WeldTable> weld{};
  LayerList<std::uint32_t> triangles{};  // three positions each
  LayerList<std::uint32_t> segments{};   // two positions each
  bool left = false;  // its first run of entities has ended (its lists were cut to size)
};

// A deque, not a vector: a dense model's tens of thousands of layers would otherwise be moved at
// each doubling, the list's old rooms of up to 1 MiB left to the heap's pages of 4 KiB, each a
// fault at its first touch (some 450 of them on the 16 MiB dense model). A deque's blocks are
// small, taken from the arena one after the other, and a layer never moves.
using MeshLayers = std::deque<MeshLayer, LayerAllocator<MeshLayer>>;

struct MeshCounts {
  std::uint64_t trianglesKept = 0;
  std::uint64_t trianglesDropped = 0;
  std::uint64_t segmentsKept = 0;
  std::uint64_t segmentsDropped = 0;
};

struct MeshModel {
  bool keepLayers = false;   // gather the layers (for GLB and OBJ)
  StlStream* stl = nullptr;  // takes every triangle kept, when not null
  // Where the lists of the layers whose first run has ended, the layers and the table of their
  // names are kept, when not null: before them, so that it outlives them.
  std::unique_ptr<LayerArena> arena{};
  // When `keepLayers`, every layer that had an entity, in the order of its first, kept or not:
  // the page's colours go by that order.
  MeshLayers layers{};
  LayerTable layerIndex{};
  // The layer of the entity before, when there was one: layers come in long runs, and a layer of
  // the deque stays where it is.
  MeshLayer* lastLayer = nullptr;
  // The welding of the layer in its first run, and the room its lists had in the one before.
  WeldTable weld{};
  LayerList<EntityPoint> roomPositions{};
  LayerList<std::uint32_t> roomTriangles{};
  LayerList<std::uint32_t> roomSegments{};
  MeshCounts counts{};
};

// Keeps the lists of the layers whose first run has ended, the layers and the table of their
// names in an arena (mesh/layer_arena.h), each of its blocks told to `advise` (a batch run's
// meshes beside the conversion). Before the first entity.
void KeepLayersInLargeBlocks(MeshModel& model, void (*advise)(void* block, std::size_t size));

// The observer that feeds `model`.
EntityObserver ObserveMesh(MeshModel& model);

}  // namespace quelmor

#endif  // QUELMOR_MESH_MESH_MODEL_H_
