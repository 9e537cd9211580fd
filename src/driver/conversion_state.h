// All the state of one conversion, alive for the whole run.
#ifndef QUELMOR_DRIVER_CONVERSION_STATE_H_
#define QUELMOR_DRIVER_CONVERSION_STATE_H_

#include <cstddef>
#include <cstdint>

#include "driver/output_writer.h"
#include "dxf/number_format.h"
#include "model/model_stream.h"
#include "model/vertex_table.h"

namespace quelmor {

inline constexpr std::int64_t kScanStart = 6000;

// The bytes that follow the lead byte of a pass: `bytes[0]` is the first byte of the record
// being recognised. kRecordReach bytes can be read; those past the file's end are zero.
struct ScanWindow {
  const std::uint8_t* bytes = nullptr;
  std::size_t fileBytes = 0;  // how many of the first kWindowSize bytes are the file's
};

// Scratch space for the corners of one face list.
struct CornerList {
  std::int32_t slot[kVertexSlots] = {};
};

struct ConversionState {
  ModelStream model;
  OutputWriter* dxf = nullptr;
  OutputWriter* trace = nullptr;
  OutputWriter* console = nullptr;
  // Offset of the lead byte of the current pass; a record found in it begins one byte later.
  std::int64_t scanPosition = kScanStart;
  std::uint8_t leadByte = 0;
  ScanWindow window;
  VertexTable vertexTable;
  CornerList cornerList;
  // The layer of every entity but SEQEND: a vertex list's scan position, or 500 to 503.
  std::int64_t currentLayer = 0;
  std::int32_t currentPoint = 0;  // the pen's vertex slot
  // The layer last written, as text (length 0 before the first entity).
  DecimalCounter layerText{.length = 0};
  // The scan position of the last trace line, as text.
  GrowingDecimal tracePosition;
};

}  // namespace quelmor

#endif  // QUELMOR_DRIVER_CONVERSION_STATE_H_
