// The marker 0x0D, the pen records 0x0F and 0x10 and the view effects 0x24 and 0x39.
#include <cstdint>

#include "dxf/dxf_writer.h"
#include "model/layer_rules.h"
#include "model/record_handlers.h"
#include "model/trace_log.h"

namespace quelmor {

namespace {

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
  EmitLine(state.drawing, state.currentPoint, end);
  state.currentPoint = end;
  TraceLine<kTraceLineTo>(state, TracePosition(state), state.currentPoint);
}

void OnViewEffect24(ConversionState& state) {
  const std::uint8_t code = state.window.bytes[kEffectCodeByte];
  ApplyViewEffect24(state.drawing.layer, code);
  TraceLine<kTraceViewEffect24>(state, TracePosition(state), code);
}

void OnViewEffect39(ConversionState& state) {
  const std::uint8_t code = state.window.bytes[kEffectCodeByte];
  const std::uint8_t look_ahead = state.window.bytes[kLookAheadByte];
  ApplyViewEffect39(state.drawing.layer, code, look_ahead);
  TraceLine<kTraceViewEffect39>(state, TracePosition(state), code);
}

}  // namespace quelmor
