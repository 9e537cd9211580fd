// The index of each layer name among a drawing's layers. A dense model starts a layer at every
// vertex list (tens of thousands of them), and each new name was a look-up that missed the caches
// two or three times in a node-based map (std::unordered_map, the plain rule, which the build
// switch QUELMOR_PLAIN_TEXT compiles in its place): here it is one probe of a flat table of open
// addressing, as the flat hash maps of the well-known C++ libraries keep their entries, with a
// multiplicative (Fibonacci) hash of the name. Measured in bench/RESULTS.md, "The meshes'
// fast paths".
#ifndef QUELMOR_MESH_LAYER_TABLE_H_
#define QUELMOR_MESH_LAYER_TABLE_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "mesh/layer_arena.h"

namespace quelmor {

struct LayerSlot {
  std::int64_t name = 0;
  std::uint32_t index = 0;  // index + 1 of the layer, 0 for a free slot
};

struct LayerTable {
  LayerList<LayerSlot> slots;
  std::uint32_t count = 0;
  std::unordered_map<std::int64_t, std::uint32_t> plain;  // the plain rule's map
};

// The index of `name`, or `next` (the number of layers so far) when it is new, which is then
// added with it; `*added` tells which.
std::uint32_t FindOrAddLayer(LayerTable& table, std::int64_t name, std::uint32_t next, bool* added);

}  // namespace quelmor

#endif  // QUELMOR_MESH_LAYER_TABLE_H_
