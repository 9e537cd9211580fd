// All the state of one conversion, alive for the whole run. The words for it (pass, scan
// position, lead byte, window, vertex slot, layer, pen) are those of docs/format.md.
#ifndef QUELMOR_MODEL_CONVERSION_STATE_H_
#define QUELMOR_MODEL_CONVERSION_STATE_H_

#include <cstddef>
#include <cstdint>

#include "base/number_format.h"
#include "base/output_writer.h"
#include "dxf/dxf_writer.h"
#include "model/model_stream.h"
#include "model/vertex_table.h"

namespace quelmor {

// The bytes that follow the lead byte of a pass: `bytes[0]` is the first byte of the record
// being recognised. kRecordReach bytes can be read; those past the file's end are zero.
struct ScanWindow {
  const std::uint8_t* bytes = nullptr;
  std::size_t fileBytes = 0;  // how many of the first kWindowSize bytes are the file's
};

struct ConversionState {
  ModelStream model;
  OutputWriter* trace = nullptr;
  OutputWriter* console = nullptr;
  // Offset of the lead byte of the current pass; a record found in it begins one byte later.
  std::int64_t scanPosition = 0;  // set to the scan start by ConvertModel
  ScanWindow window;
  VertexTable vertexTable;
  // The drawing's writer, the vertex table's point texts and the layer of every entity but
  // SEQEND (see layer_rules.h).
  EntityTarget drawing{.points = vertexTable.text, .values = vertexTable.value};
  std::int32_t currentPoint = 0;  // the pen's vertex slot
  // The console lines written for positions that start no record.
  std::uint64_t unrecognisedPositions = 0;
  // The records found, those stepped over included.
  std::uint64_t records = 0;
};

}  // namespace quelmor

#endif  // QUELMOR_MODEL_CONVERSION_STATE_H_
