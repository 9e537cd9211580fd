#include <gtest/gtest.h>

#include <string>

#include "convert_in_memory.h"
#include "expected_output.h"
#include "model_builder.h"
#include "numbered_slots.h"

namespace quelmor::test {
namespace {

ModelBuilder WithSlots() {
  return WithNumberedSlots(9);
}

constexpr std::int64_t kListLayer = 6000;
constexpr std::int64_t kAfterList = 6000 + 6 + 12 * 9;

TEST(Pen, LinesRunFromThePensSlotAndLeaveThePenAtTheirEnd) {
  ModelBuilder model = WithSlots();
  model.LineTo(7).LineTo(7).MoveTo(2).MoveTo(3).LineTo(4).LineTo(0);
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.dxf,
            DxfDocument(DxfLine(kListLayer, P(0), P(7)) + DxfLine(kListLayer, P(7), P(7)) +
                        DxfLine(kListLayer, P(3), P(4)) + DxfLine(kListLayer, P(4), P(0))));
  const std::string p = std::to_string(kAfterList);
  EXPECT_EQ(out.trace, "6000; 29 - 9 vertex\r\n" + std::to_string(kAfterList) + "; LineTo 7\r\n" +
                           std::to_string(kAfterList + 4) + "; LineTo 7\r\n" +
                           std::to_string(kAfterList + 8) + "; MoveTo 2\r\n;" +
                           std::to_string(kAfterList + 12) + "; MoveTo 3\r\n;" +
                           std::to_string(kAfterList + 16) + "; LineTo 4\r\n" +
                           std::to_string(kAfterList + 20) + "; LineTo 0\r\n");
}

TEST(Pen, ThePenKeepsItsSlotAcrossVertexListsAndTakesTheNewPoint) {
  ModelBuilder model = WithSlots();
  model.MoveTo(2);
  const std::int64_t second_list = model.Position();
  model.VertexList1A({{50, 0, 1}, {60, 0, 1}});
  model.LineTo(9);
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.dxf, DxfDocument(DxfLine(second_list, {60, -1, 0}, P(9))));
}

TEST(Marker0D, OnlyTheOperand8000WritesALine) {
  ModelBuilder model;
  model.Marker0D(0x00, 0x80).Marker0D(0x80, 0x00).Marker0D(0x00, 0x00).Marker0D(0x00, 0x80);
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.trace, "6000; OD-80\r\n\r\n6012; OD-80\r\n\r\n");
  EXPECT_EQ(out.dxf, DxfDocument(""));
  EXPECT_EQ(out.console, "");
}

TEST(ViewEffect24, EffectCodesChooseLayers500To503) {
  const struct {
    int code;
    std::int64_t layer;
  } cases[] = {{0x52, 500},        {0x5A, 501},        {0x54, 502},       {0x62, 503},
               {0x6C, 500},        {0x74, 501},        {0x6E, 502},       {0x7C, 503},
               {0x53, kListLayer}, {0x00, kListLayer}, {0x5C, kListLayer}};
  for (const auto& c : cases) {
    ModelBuilder model = WithSlots();
    const std::int64_t effect = model.Position();
    model.ViewEffect24(c.code).LineTo(1).FaceList2A({1, 2, 3});
    const Outputs out = ConvertInMemory(model.bytes());
    EXPECT_EQ(out.dxf,
              DxfDocument(DxfLine(c.layer, P(0), P(1)) + DxfFace(c.layer, P(1), P(2), P(3), P(1))))
        << std::hex << c.code;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", c.code);
    EXPECT_NE(out.trace.find(std::to_string(effect) + "; Vieweffect24 " + hex + "\r\n"),
              std::string::npos);
  }
}

TEST(ViewEffect39, LayersNeedTheLookAheadByteOfAVertexList) {
  const struct {
    int code;
    int lookAhead;
    std::int64_t layer;
  } cases[] = {{0x5C, 0x29, 502},        {0x5E, 0x29, 503},        {0x76, 0x29, 502},
               {0x78, 0x29, 503},        {0x5C, 0x2A, kListLayer}, {0x52, 0x29, kListLayer},
               {0x7C, 0x29, kListLayer}, {0x5E, 0x00, kListLayer}};
  for (const auto& c : cases) {
    ModelBuilder model = WithSlots();
    const std::int64_t effect = model.Position();
    // The look-ahead byte and a byte that makes it no vertex list: the scan steps over both.
    model.ViewEffect39(c.code).Bytes({c.lookAhead, 0x01}).FaceList2A({1, 2, 3});
    const Outputs out = ConvertInMemory(model.bytes());
    EXPECT_EQ(out.dxf, DxfDocument(DxfFace(c.layer, P(1), P(2), P(3), P(1))))
        << std::hex << c.code << " " << c.lookAhead;
    char line[64];
    std::snprintf(line, sizeof line, "%lld; Vieweffect39 %x\r\n", static_cast<long long>(effect),
                  c.code);
    EXPECT_NE(out.trace.find(line), std::string::npos);
  }
}

TEST(ViewEffect39, AVertexListRightAfterItReplacesTheChosenLayer) {
  ModelBuilder model = WithSlots();
  model.ViewEffect39(0x5E);
  const std::int64_t list = model.Position();
  model.VertexList29({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}).FaceList2A({1, 2, 3});
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.dxf, DxfDocument(DxfFace(list, {1, -1, 1}, {2, -2, 2}, {3, -3, 3}, {1, -1, 1})));
}

TEST(Layers, EntitiesBeforeAnyListAreOnLayer0AndSeqendAlwaysIs) {
  ModelBuilder model;
  model.LineTo(5).ViewEffect24(0x54).Face3E({1, 2, 3, 4, 5});
  const Outputs out = ConvertInMemory(model.bytes());
  const std::string expected = DxfLine(0, {}, {}) + DxfPolyline(502, {{}, {}, {}, {}, {}});
  EXPECT_EQ(out.dxf, DxfDocument(expected));
  EXPECT_NE(out.dxf.find("0\r\nSEQEND\r\n8\r\n0\r\n0\r\nENDSEC"), std::string::npos);
}

}  // namespace
}  // namespace quelmor::test
