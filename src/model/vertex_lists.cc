// Records 0x1A and 0x29: lists of points for the vertex table. An entry's coordinates (a, b, c)
// become the drawing point (a, -c, b).
#include "model/layer_rules.h"
#include "model/record_handlers.h"
#include "model/trace_log.h"

namespace quelmor {

namespace {

constexpr int kCountByte = 4;
constexpr int kFirstEntry = 6;

// Whether the points' texts can be written: by the drawing, or on the console (a fan's value).
// The plain build (QUELMOR_PLAIN_TEXT) makes them always.
bool WritesPointTexts(const ConversionState& state) {
  return kPlainText || TakesText(*state.drawing.out) || TakesText(*state.console);
}

float SignedHigh(std::uint8_t high) {
  return static_cast<float>(high >= 0x80 ? high - 256 : high);
}

}  // namespace

// Works in floating point, so a third coordinate of zero gives a y of negative zero.
void OnVertexList1A(ConversionState& state) {
  const std::uint8_t* window = state.window.bytes;
  const int count = window[kCountByte];
  state.drawing.layer = LayerOfVertexList(state.scanPosition);
  VertexTable& table = state.vertexTable;
  const bool texts = WritesPointTexts(state);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* entry = window + kFirstEntry + 6 * i;
    StorePoint(table, i + 1, SignedHigh(entry[1]) * 256.0f + static_cast<float>(entry[0]),
               -static_cast<float>(entry[4]) - SignedHigh(entry[5]) * 256.0f,
               SignedHigh(entry[3]) * 256.0f + static_cast<float>(entry[2]), texts);
  }
  TraceLine<kTraceVertexList1A>(state, TracePosition(state), count);
}

// Works in integers, so a third coordinate of zero gives a y of positive zero. A list of more
// than 170 entries reaches past the window; its entries are still the file's own bytes.
void OnVertexList29(ConversionState& state) {
  const std::uint8_t* window = state.window.bytes;
  const int count = window[kCountByte];
  state.drawing.layer = LayerOfVertexList(state.scanPosition);
  VertexTable& table = state.vertexTable;
  const bool texts = WritesPointTexts(state);
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* entry = window + kFirstEntry + 12 * i;
    StorePoint(table, i + 1, static_cast<float>(DecodeCoordinate(entry[0], entry[1])),
               static_cast<float>(-DecodeCoordinate(entry[4], entry[5])),
               static_cast<float>(DecodeCoordinate(entry[2], entry[3])), texts);
  }
  TraceLine<kTraceVertexList29>(state, TracePosition(state), count);
}

}  // namespace quelmor
