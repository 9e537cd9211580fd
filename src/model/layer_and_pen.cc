// The marker 0x0D, the pen records 0x0F and 0x10 and the view effects 0x24 and 0x39.
#include <cstdint>

#include "driver/trace_log.h"
#include "dxf/dxf_writer.h"
#include "model/record_handlers.h"

namespace quelmor {

namespace {

struct LayerChoice {
  std::uint8_t effectCode;
  std::int64_t layer;
};

// Tested in this order; the first match wins.
constexpr LayerChoice kViewEffect24Layers[] = {
    {0x52, 500}, {0x5A, 501}, {0x54, 502}, {0x62, 503},
    {0x6C, 500}, {0x74, 501}, {0x6E, 502}, {0x7C, 503},
};

// Each holds only when the look-ahead byte is the opcode of a 0x29 vertex list.
constexpr LayerChoice kViewEffect39Layers[] = {
    {0x5C, 502},
    {0x5E, 503},
    {0x76, 502},
    {0x78, 503},
};
constexpr std::uint8_t kLookAheadVertexList = 0x29;

constexpr int kSlotByte = 2;
constexpr int kEffectCodeByte = 4;
constexpr int kLookAheadByte = 8;  // the byte after the 8-byte 0x39 record

}  // namespace

void OnMarker0D(ConversionState& state) {
  const std::uint8_t* window = state.window.bytes;
  if (window[2] == 0x00 && window[3] == 0x80)
    TraceLine<kTraceMarker0D>(state, TracePosition(state));
}

void OnMoveTo(ConversionState& state) {
  state.currentPoint = state.window.bytes[kSlotByte];
  TraceLine<kTraceMoveTo>(state, TracePosition(state), state.currentPoint);
}

void OnLineTo(ConversionState& state) {
  const std::uint8_t end = state.window.bytes[kSlotByte];
  EmitLine(state, state.currentPoint, end);
  state.currentPoint = end;
  TraceLine<kTraceLineTo>(state, TracePosition(state), state.currentPoint);
}

void OnViewEffect24(ConversionState& state) {
  const std::uint8_t code = state.window.bytes[kEffectCodeByte];
  for (const LayerChoice& choice : kViewEffect24Layers) {
    if (choice.effectCode == code) {
      state.currentLayer = choice.layer;
      break;
    }
  }
  TraceLine<kTraceViewEffect24>(state, TracePosition(state), unsigned{code});
}

void OnViewEffect39(ConversionState& state) {
  const std::uint8_t code = state.window.bytes[kEffectCodeByte];
  const std::uint8_t look_ahead = state.window.bytes[kLookAheadByte];
  for (const LayerChoice& choice : kViewEffect39Layers) {
    if (choice.effectCode == code && look_ahead == kLookAheadVertexList) {
      state.currentLayer = choice.layer;
      break;
    }
  }
  TraceLine<kTraceViewEffect39>(state, TracePosition(state), unsigned{code});
}

}  // namespace quelmor
