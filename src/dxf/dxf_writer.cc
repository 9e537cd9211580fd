#include "dxf/dxf_writer.h"

#include "driver/print_template.h"

namespace quelmor {

void WriteDxfPrologue(OutputWriter& dxf) {
  Print<"0\n">(dxf);
  Print<"SECTION\n">(dxf);
  Print<"2\n">(dxf);
  Print<"HEADER\n">(dxf);
  Print<"0\n">(dxf);
  Print<"ENDSEC\n">(dxf);
  Print<"0\n">(dxf);
  Print<"SECTION\n">(dxf);
  Print<"2\n">(dxf);
  Print<"ENTITIES\n">(dxf);
}

void WriteDxfTrailer(OutputWriter& dxf) {
  Print<"0\nENDSEC\n0\nEOF\n">(dxf);
}

void WritePointGroups(OutputWriter& dxf, const VertexTable& table, std::int32_t slot, int digit) {
  const double x = table.x[slot];
  const double y = table.y[slot];
  const double z = table.z[slot];
  switch (digit) {
    case 0:
      Print<"10\n%f\n20\n%f\n30\n%f\n">(dxf, x, y, z);
      break;
    case 1:
      Print<"11\n%f\n21\n%f\n31\n%f\n">(dxf, x, y, z);
      break;
    case 2:
      Print<"12\n%f\n22\n%f\n32\n%f\n">(dxf, x, y, z);
      break;
    default:
      Print<"13\n%f\n23\n%f\n33\n%f\n">(dxf, x, y, z);
      break;
  }
}

void EmitLine(ConversionState& state, std::int32_t start, std::int32_t end) {
  OutputWriter& dxf = *state.dxf;
  Print<"0\nLINE\n8\n%d\n">(dxf, state.currentLayer);
  WritePointGroups(dxf, state.vertexTable, start, 0);
  WritePointGroups(dxf, state.vertexTable, end, 1);
}

void EmitFace(ConversionState& state, std::int32_t c1, std::int32_t c2, std::int32_t c3,
              std::int32_t c4) {
  OutputWriter& dxf = *state.dxf;
  Print<"0\n3DFACE\n8\n%d\n62\n1\n">(dxf, state.currentLayer);
  WritePointGroups(dxf, state.vertexTable, c1, 0);
  WritePointGroups(dxf, state.vertexTable, c2, 1);
  WritePointGroups(dxf, state.vertexTable, c3, 2);
  WritePointGroups(dxf, state.vertexTable, c4, 3);
}

void EmitPolyline(ConversionState& state, const std::uint8_t* slots, std::size_t count) {
  OutputWriter& dxf = *state.dxf;
  Print<"0\nPOLYLINE\n8\n%d\n66\n1\n70\n9\n">(dxf, state.currentLayer);
  for (std::size_t i = 0; i < count; ++i) {
    Print<"0\nVERTEX\n8\n%d\n">(dxf, state.currentLayer);
    WritePointGroups(dxf, state.vertexTable, slots[i], 0);
  }
  Print<"0\nSEQEND\n8\n0\n">(dxf);
}

}  // namespace quelmor
