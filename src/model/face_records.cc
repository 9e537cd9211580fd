// The face records 0x2A, 0x3E and 0x7A: corner lists that become 3DFACE entities or a closed
// POLYLINE. The corner count is an unsigned byte, compared only with 3 and 4.
#include <cstdint>

#include "dxf/dxf_writer.h"
#include "model/console_lines.h"
#include "model/record_handlers.h"
#include "model/trace_log.h"

namespace quelmor {

namespace {

constexpr int kCountByte = 2;
constexpr int kFirstCorner = 14;

// The face list shared by 0x2A and 0x7A, whose corner entries are `stride` bytes apart. A 0x7A
// list prints the z value of its first corner after every fan face but the first.
template <int kStride, bool kPrintsFanValues>
void FaceList(ConversionState& state) {
  const std::uint8_t* window = state.window.bytes;
  const int count = window[kCountByte];
  auto corner = [window](int i) -> std::int32_t { return window[kFirstCorner + kStride * i]; };
  if (count < 3) return;
  if (count == 3) {
    EmitFace(state.drawing, corner(0), corner(1), corner(2), corner(0));
    return;
  }
  if (count == 4) {
    EmitFace(state.drawing, corner(0), corner(1), corner(2), corner(3));
    return;
  }
  // A fan of triangles around corner 0.
  const std::int32_t first = corner(0);
  EmitFace(state.drawing, first, corner(1), corner(2), first);
  for (int j = 3; j < count; ++j) {
    EmitFace(state.drawing, first, corner(j - 1), corner(j), first);
    if constexpr (kPrintsFanValues) {
      ConsoleNote<kConsoleFanValue>(state, state.vertexTable.text[first].z);
    }
  }
}

}  // namespace

void OnFaceList2A(ConversionState& state) {
  FaceList<2, false>(state);
  TraceLine<kTraceFaceList2A>(state, TracePosition(state));
}

void OnFaceList7A(ConversionState& state) {
  FaceList<6, true>(state);
  TraceLine<kTraceFaceList7A>(state, TracePosition(state));
}

void OnFace3E(ConversionState& state) {
  const std::uint8_t* window = state.window.bytes;
  const int count = window[kCountByte];
  auto corner = [window](int i) -> std::int32_t { return window[kFirstCorner + 2 * i]; };
  if (count == 3) {
    EmitFace(state.drawing, corner(0), corner(1), corner(2), corner(0));
  } else if (count == 4) {
    EmitFace(state.drawing, corner(0), corner(1), corner(2), corner(0));
    EmitFace(state.drawing, corner(0), corner(2), corner(3), corner(0));
  } else if (count > 4) {
    // The polyline reads slot 0 as slot 1.
    std::uint8_t slots[255];
    for (int i = 0; i < count; ++i) {
      const std::int32_t slot = corner(i);
      slots[i] = static_cast<std::uint8_t>(slot == 0 ? 1 : slot);
    }
    EmitPolyline(state.drawing, slots, static_cast<std::size_t>(count));
  }
  TraceLine<kTraceFace3E>(state, TracePosition(state), count);
}

}  // namespace quelmor
