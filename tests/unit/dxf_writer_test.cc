/*
 * Checks the text of the DXF frame and of each entity against literal bytes, CRLF included. Points
 * are stored in a vertex table, entities name them by slot, and the text is read back only after
 * the writer has been flushed.
 */
#include "dxf/dxf_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "expected_output.h"
#include "memory_io.h"
#include "model/vertex_table.h"

namespace quelmor::test {
namespace {

// The sink writes into text and target reads from table, so both must be declared before their
// users, and a Drawing must not be copied.
struct Drawing {
  std::string text;
  OutputWriter dxf{.sink = StringSink(text)};
  VertexTable table;
  EntityTarget target{.out = &dxf, .points = table.text};
  std::string Take() {
    FlushWriter(dxf);
    return text;
  }
};

// The 14 lines hold 50 characters, and 14 CRLFs add 28, which makes 78.
TEST(DxfWriter, TheFrameIs14LinesOf78Bytes) {
  Drawing d;
  WriteDxfPrologue(d.dxf);
  WriteDxfTrailer(d.dxf);
  EXPECT_EQ(d.Take(),
            "0\r\nSECTION\r\n2\r\nHEADER\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"
            "0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

TEST(DxfWriter, EntitiesReadAsTheirGroupsInOrder) {
  Drawing d;
  VertexTable& t = d.table;
  StorePoint(t, 1, 256, -0.0f, -32768);
  StorePoint(t, 2, 32768, 1, 2);
  d.target.layer = 502;
  // Slot 0 was never stored and reads as the origin.
  EmitLine(d.target, 1, 0);
  EXPECT_EQ(d.Take(),
            "0\r\nLINE\r\n8\r\n502\r\n"
            "10\r\n256.000000\r\n20\r\n-0.000000\r\n30\r\n-32768.000000\r\n"
            "11\r\n0.000000\r\n21\r\n0.000000\r\n31\r\n0.000000\r\n");

  Drawing f;
  f.table = t;
  f.target.layer = -7;
  EmitFace(f.target, 2, 2, 1, 0);
  EXPECT_EQ(f.Take(),
            "0\r\n3DFACE\r\n8\r\n-7\r\n62\r\n1\r\n"
            "10\r\n32768.000000\r\n20\r\n1.000000\r\n30\r\n2.000000\r\n"
            "11\r\n32768.000000\r\n21\r\n1.000000\r\n31\r\n2.000000\r\n"
            "12\r\n256.000000\r\n22\r\n-0.000000\r\n32\r\n-32768.000000\r\n"
            "13\r\n0.000000\r\n23\r\n0.000000\r\n33\r\n0.000000\r\n");

  Drawing p;
  p.table = t;
  p.target.layer = 502;
  // Repeated slots and slot 0 must each give a vertex of their own; none is merged or skipped.
  const std::uint8_t slots[] = {2, 0, 1, 1, 2};
  EmitPolyline(p.target, slots, 5);
  const std::string polyline = p.Take();
  EXPECT_EQ(polyline,
            DxfPolyline(
                502, {{32768, 1, 2}, {}, {256, -0.0, -32768}, {256, -0.0, -32768}, {32768, 1, 2}}));
  EXPECT_TRUE(
      polyline.starts_with("0\r\nPOLYLINE\r\n8\r\n502\r\n66\r\n1\r\n70\r\n9\r\n"
                           "0\r\nVERTEX\r\n8\r\n502\r\n10\r\n32768.000000\r\n"));
  EXPECT_TRUE(polyline.ends_with("30\r\n2.000000\r\n0\r\nSEQEND\r\n8\r\n0\r\n"));
  std::size_t lines = 0;
  for (char c : polyline) lines += c == '\n';
  // The head takes 8 lines and the closing SEQEND 4; each vertex takes 10, so five give 62 in all.
  EXPECT_EQ(lines, 12u + 10u * 5u);
}

}  // namespace
}  // namespace quelmor::test
