// Which layer the entities go on. Every entity but SEQEND (always on layer 0, a fixed part of
// its template) goes on the current layer, which is 0 until one of these records sets it:
// - a vertex list (0x1A, 0x29): its own scan position;
// - a view effect 0x24 whose code is in kViewEffect24Layers: 500 to 503;
// - a view effect 0x39 whose code is in kViewEffect39Layers, when the byte after the record is
//   the opcode of a 0x29 vertex list: 502 or 503.
// Any other code leaves the layer as it was.
#ifndef QUELMOR_MODEL_LAYER_RULES_H_
#define QUELMOR_MODEL_LAYER_RULES_H_

#include <cstdint>

namespace quelmor {

struct LayerChoice {
  std::uint8_t effectCode;
  std::int64_t layer;
};

// Tested in this order; the first match wins.
inline constexpr LayerChoice kViewEffect24Layers[] = {
    {0x52, 500}, {0x5A, 501}, {0x54, 502}, {0x62, 503},
    {0x6C, 500}, {0x74, 501}, {0x6E, 502}, {0x7C, 503},
};

// Each holds only when the look-ahead byte is the opcode of a 0x29 vertex list.
inline constexpr LayerChoice kViewEffect39Layers[] = {
    {0x5C, 502},
    {0x5E, 503},
    {0x76, 502},
    {0x78, 503},
};
inline constexpr std::uint8_t kLookAheadVertexList = 0x29;

inline std::int64_t LayerOfVertexList(std::int64_t scan_position) {
  return scan_position;
}

inline void ApplyViewEffect24(std::int64_t& layer, std::uint8_t code) {
  for (const LayerChoice& choice : kViewEffect24Layers) {
    if (choice.effectCode == code) {
      layer = choice.layer;
      return;
    }
  }
}

inline void ApplyViewEffect39(std::int64_t& layer, std::uint8_t code, std::uint8_t look_ahead) {
  if (look_ahead != kLookAheadVertexList) return;
  for (const LayerChoice& choice : kViewEffect39Layers) {
    if (choice.effectCode == code) {
      layer = choice.layer;
      return;
    }
  }
}

}  // namespace quelmor

#endif  // QUELMOR_MODEL_LAYER_RULES_H_
