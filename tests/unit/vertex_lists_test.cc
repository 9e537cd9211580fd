#include <gtest/gtest.h>

#include <vector>

#include "convert_in_memory.h"
#include "expected_output.h"
#include "model/vertex_table.h"
#include "model_builder.h"

namespace quelmor::test {
namespace {

TEST(DecodeCoordinate, SignedLittleEndian) {
  const struct {
    std::uint8_t low, high;
    std::int32_t value;
  } cases[] = {{0x00, 0x00, 0},   {0x00, 0x80, -32768}, {0xFF, 0x7F, 32767},  {0xFF, 0xFF, -1},
               {0x00, 0x01, 256}, {0x34, 0x12, 0x1234}, {0x01, 0x80, -32767}, {0xFF, 0x00, 255}};
  for (const auto& c : cases) EXPECT_EQ(DecodeCoordinate(c.low, c.high), c.value);
}

// The point that slot `slot` holds after the model's lists, shown by a LINE drawn to it from
// slot 0 at the end of the model.
std::string LineToSlot(ModelBuilder model, int slot) {
  model.LineTo(slot);
  return ConvertInMemory(model.bytes()).dxf;
}

TEST(VertexLists, BothListsTurnAnEntryIntoTheDrawingPointAMinusCB) {
  const struct {
    ModelPoint entry;
    DxfPoint point;
  } cases[] = {
      {{1, 2, 3}, {1, -3, 2}},
      {{-32768, 32767, -32768}, {-32768, 32768, 32767}},
      {{32767, -32768, 32767}, {32767, -32767, -32768}},
      {{-1, 256, -1}, {-1, 1, 256}},
  };
  for (const auto& c : cases) {
    for (int opcode : {0x1A, 0x29}) {
      ModelBuilder model;
      if (opcode == 0x1A) {
        model.VertexList1A({c.entry});
      } else {
        model.VertexList29({c.entry});
      }
      EXPECT_EQ(LineToSlot(model, 1), DxfDocument(DxfLine(6000, {}, c.point))) << opcode;
    }
  }
}

TEST(VertexLists, AZeroThirdCoordinateIsNegativeZeroOnlyIn1A) {
  ModelBuilder list1a;
  list1a.VertexList1A({{0, 0, 0}});
  EXPECT_EQ(LineToSlot(list1a, 1), DxfDocument(DxfLine(6000, {}, {0, -0.0, 0})));
  EXPECT_NE(LineToSlot(list1a, 1).find("21\r\n-0.000000\r\n"), std::string::npos);

  ModelBuilder list29;
  list29.VertexList29({{0, 0, 0}});
  EXPECT_EQ(LineToSlot(list29, 1), DxfDocument(DxfLine(6000, {}, {0, 0, 0})));
  EXPECT_EQ(LineToSlot(list29, 1).find("-0.000000"), std::string::npos);
}

TEST(VertexLists, AShorterListLeavesTheHigherSlotsOfAnOlderOne) {
  ModelBuilder model;
  model.VertexList29({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
  model.VertexList1A({{10, 0, 1}, {20, 0, 1}, {30, 0, 1}});
  model.FaceList2A({3, 4, 5, 0});
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.dxf, DxfDocument(DxfFace(6066, {30, -1, 0}, {4, 0, 0}, {5, 0, 0}, {0, 0, 0})));
  EXPECT_EQ(out.trace, "6000; 29 - 5 vertex\r\n6066; 1a - 3 vertex\r\n6090; 2a\r\n");
}

TEST(VertexLists, APointStoredAgainIsWrittenWithItsNewValue) {
  // Slot 1 is written, stored again (as a negative zero y) and written again; slot 2 keeps what it
  // was written with; slot 3 was never stored.
  ModelBuilder model;
  model.VertexList29({{1, 2, 3}, {4, 5, 6}});
  model.FaceList2A({1, 2, 1, 2});
  model.VertexList1A({{7, 8, 0}});
  model.FaceList2A({1, 2, 3, 1});
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.dxf, DxfDocument(DxfFace(6000, {1, -3, 2}, {4, -6, 5}, {1, -3, 2}, {4, -6, 5}) +
                                 DxfFace(6052, {7, -0.0, 8}, {4, -6, 5}, {0, 0, 0}, {7, -0.0, 8})));
}

TEST(VertexLists, AnEmptyListSetsTheLayerAndWritesItsLine) {
  ModelBuilder model;
  model.VertexList29({{7, 0, 0}});
  model.VertexList1A({});
  model.LineTo(1);
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.trace, "6000; 29 - 1 vertex\r\n6018; 1a - 0 vertex\r\n6024; LineTo 1\r\n");
  EXPECT_EQ(out.dxf, DxfDocument(DxfLine(6018, {}, {7, 0, 0})));
}

TEST(VertexLists, UnreadBytesHaveNoEffect) {
  ModelBuilder plain;
  plain.VertexList29({{1, 2, 3}});
  ModelBuilder noisy;
  noisy.Bytes({0x29, 0x00, 0xEE, 0xEE, 1, 0xEE, 1, 0, 2, 0, 3, 0});
  noisy.Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
  EXPECT_EQ(LineToSlot(plain, 1), LineToSlot(noisy, 1));
}

TEST(VertexLists, AListLongerThanTheWindowIsReadFromTheFile) {
  std::vector<ModelPoint> points;
  for (int i = 1; i <= 255; ++i) points.push_back({i, -i, 1000 + i});
  ModelBuilder model;
  model.VertexList29(points, 0x5A);
  model.FaceList2A({169, 170, 171, 255});
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.trace, "6000; 29 - 255 vertex\r\n9066; 2a\r\n");
  EXPECT_EQ(out.dxf, DxfDocument(DxfFace(6000, {169, -1169, -169}, {170, -1170, -170},
                                         {171, -1171, -171}, {255, -1255, -255})));
  EXPECT_EQ(out.console, "");
}

}  // namespace
}  // namespace quelmor::test
