// The DXF drawing: an empty HEADER section and one ENTITIES section of LINE, 3DFACE and
// POLYLINE entities. Nothing is held back; each call writes its whole entity.
#ifndef QUELMOR_DXF_DXF_WRITER_H_
#define QUELMOR_DXF_DXF_WRITER_H_

#include <cstddef>
#include <cstdint>

#include "driver/conversion_state.h"
#include "driver/output_writer.h"
#include "model/vertex_table.h"

namespace quelmor {

void WriteDxfPrologue(OutputWriter& dxf);
void WriteDxfTrailer(OutputWriter& dxf);

// One LINE on `currentLayer` from the start slot's point to the end slot's point.
void EmitLine(ConversionState& state, std::int32_t start, std::int32_t end);

// One 3DFACE on `currentLayer` with the four slots' points as corners 1 to 4.
void EmitFace(ConversionState& state, std::int32_t c1, std::int32_t c2, std::int32_t c3,
              std::int32_t c4);

// One closed 3D POLYLINE on `currentLayer`, a VERTEX per slot in order, and SEQEND on layer 0.
void EmitPolyline(ConversionState& state, const std::uint8_t* slots, std::size_t count);

// The point of `slot` under the groups 10 + digit, 20 + digit and 30 + digit.
void WritePointGroups(OutputWriter& dxf, const VertexTable& table, std::int32_t slot, int digit);

}  // namespace quelmor

#endif  // QUELMOR_DXF_DXF_WRITER_H_
