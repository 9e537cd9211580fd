#include "model/scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "convert_in_memory.h"
#include "expected_output.h"
#include "model_builder.h"
#include "seeded_random.h"
#include "virtual_model.h"

namespace quelmor::test {
namespace {

const std::string kEmptyDrawing = DxfDocument("");

TEST(Scan, ShortFilesGiveTheFrameAndNothingElse) {
  for (std::size_t size : {0, 1, 5999, 6000, 6001, 6002}) {
    const Outputs out = ConvertInMemory(std::vector<std::uint8_t>(size, 0x07));
    EXPECT_EQ(out.dxf, kEmptyDrawing) << size;
    EXPECT_EQ(out.dxf.size(), 78u);
    EXPECT_EQ(out.trace, "") << size;
    EXPECT_EQ(out.console, "") << size;  // no pass has a whole opcode word in the file
  }
}

TEST(Scan, UnrecognisedPositionsPrintThePositionAndTheCandidateOpcode) {
  ModelBuilder model;
  model.Bytes({0x07, 0xAB, 0x00, 0x48, 0x00, 0x12, 0x2A, 0x01});
  model.Bytes({0x22, 0x00});  // a record of two bytes, stepped over
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.console,
            "6000:7\r\n6001:ab\r\n6002:0\r\n6003:48\r\n6004:0\r\n6005:12\r\n"
            "6006:2a\r\n6007:1\r\n");
  EXPECT_EQ(out.trace, "");
  EXPECT_EQ(out.dxf, kEmptyDrawing);
}

TEST(Scan, GuardBytesDecideTheRecordsThatHaveThem) {
  ModelBuilder model;
  model.Bytes({0x50, 0x00, 0xF0, 0xF0});      // 0x50 record of 4 bytes
  model.Bytes({0x50, 0x00, 0xF0, 0x00});      // no record: 4 console lines
  model.Bytes({0x48, 0x00, 0xFF}).Zeros(25);  // 0x48 record of 28 bytes
  model.Bytes({0x0F, 0x00, 0x03, 0x00});      // then a MoveTo
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.console, "6004:50\r\n6005:0\r\n6006:f0\r\n6007:0\r\n");
  EXPECT_EQ(out.trace, "6036; MoveTo 3\r\n;");
}

TEST(Scan, SkippedRecordsAreSteppedOverByTheirSize) {
  // Each record is followed by a MoveTo whose trace line shows where the scan went on.
  const struct {
    std::vector<std::uint8_t> record;
  } cases[] = {
      {{0x18, 0x00}},
      {{0x22, 0x00}},
      {{0x23, 0x00}},
      {{0x25, 0x00}},
      {{0x38, 0x00}},
      {{0x43, 0x00}},
      {{0x46, 0x00}},
      {{0x48, 0x00, 0xFF}},
      {{0x50, 0x00, 0x00, 0xF0}},
      {{0x51, 0x00, 0x00, 0xF0}},
      {{0x52, 0x00, 0x00, 0xF0}},
  };
  const std::map<int, int> sizes = {{0x18, 24}, {0x22, 2},  {0x23, 4},  {0x25, 14},
                                    {0x38, 2},  {0x43, 26}, {0x46, 22}, {0x48, 28},
                                    {0x50, 4},  {0x51, 4},  {0x52, 4}};
  for (const auto& c : cases) {
    const int size = sizes.at(c.record[0]);
    std::vector<std::uint8_t> body = c.record;
    body.resize(static_cast<std::size_t>(size), 0);
    ModelBuilder model;
    model.Bytes(body).MoveTo(9);
    const Outputs out = ConvertInMemory(model.bytes());
    EXPECT_EQ(out.console, "") << std::hex << int{c.record[0]};
    EXPECT_EQ(out.trace, std::to_string(6000 + size) + "; MoveTo 9\r\n;")
        << std::hex << int{c.record[0]};
  }
}

TEST(Scan, ThreeUnknownBytesThenARecord) {
  ModelBuilder model;
  model.Bytes({0x01, 0x02, 0x03}).MoveTo(4);
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.console, "6000:1\r\n6001:2\r\n6002:3\r\n");
  EXPECT_EQ(out.trace, "6003; MoveTo 4\r\n;");
}

TEST(Scan, ARecordEndingAtTheLastByteIsDecodedOnceAndLeavesNoSpuriousLine) {
  ModelBuilder model;
  model.MoveTo(1).MoveTo(2);
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.trace, "6000; MoveTo 1\r\n;6004; MoveTo 2\r\n;");
  EXPECT_EQ(out.console, "");
}

TEST(Scan, AWindowWithOneByteOfTheFileIsPassedOverSilently) {
  // The file ends with 0x0F: the pass before the last byte sees an opcode byte but no whole word.
  ModelBuilder model;
  model.MoveTo(1).Bytes({0x07, 0x0F});
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.console, "6004:7\r\n");
  EXPECT_EQ(out.trace, "6000; MoveTo 1\r\n;");
}

TEST(Scan, ARecordCutShortIsDecodedWithZerosAndEndsTheScan) {
  // A quadrilateral whose last two corner bytes lie past the end: they read as slot 0, the
  // origin, and the record's full size carries the scan past the end without a complaint.
  ModelBuilder model;
  model.VertexList29({{1, 2, 3}, {4, 5, 6}});
  model.Bytes({0x2A, 0x00, 4}).Zeros(11).Bytes({1, 0, 2, 0});
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.trace, "6000; 29 - 2 vertex\r\n6030; 2a\r\n");
  EXPECT_EQ(out.console, "");
  EXPECT_EQ(out.dxf, DxfDocument(DxfFace(6000, {1, -3, 2}, {4, -6, 5}, {}, {})));
}

TEST(Scan, ACutShortGuardByteReadsAsZero) {
  ModelBuilder model;
  model.Bytes({0x48, 0x00});  // guard byte 2 lies past the end: zero, so no record
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(out.console, "6000:48\r\n");
}

// A source that hands out its bytes a few at a time, as a pipe might.
struct TricklingInput {
  const std::vector<std::uint8_t>* bytes;
  std::size_t offset = 0;
  SeededRandom random{7};
};

TEST(Scan, TheOutputDoesNotDependOnHowTheSourceDeliversItsBytes) {
  // Random records and garbage over more than one buffer's length, so that records straddle
  // every refill of the buffer, including 0x29 lists longer than the window.
  SeededRandom random(12345);
  ModelBuilder model;
  while (model.bytes().size() < 1'300'000) {
    switch (random() % 6) {
      case 0: {
        std::vector<ModelPoint> points(random() % 256);
        for (auto& p : points) {
          p = {static_cast<int>(random() % 65536) - 32768, static_cast<int>(random() % 999),
               static_cast<int>(random() % 3) - 1};
        }
        model.VertexList29(points, static_cast<std::uint8_t>(random()));
        break;
      }
      case 1: {
        std::vector<ModelPoint> points(random() % 256);
        for (auto& p : points) p = {static_cast<int>(random() % 100), 0, 0};
        model.VertexList1A(points);
        break;
      }
      case 2: {
        std::vector<int> slots(random() % 12);
        for (int& s : slots) s = static_cast<int>(random() % 256);
        model.Face3E(slots);
        model.FaceList7A(slots);
        model.FaceList2A(slots);
        break;
      }
      case 3:
        model.LineTo(static_cast<int>(random() % 256)).ViewEffect24(0x52 + random() % 0x30);
        break;
      case 4:
        model.ViewEffect39(0x5C).Bytes({0x29, static_cast<int>(random() % 2)});
        break;
      default:
        for (int i = random() % 40; i > 0; --i) model.Bytes({static_cast<int>(random() % 256)});
        break;
    }
  }
  const Outputs whole = ConvertInMemory(model.bytes());

  TricklingInput trickle{.bytes = &model.bytes()};
  Outputs trickled;
  ConvertModel(ByteSource{.context = &trickle,
                          .skip =
                              [](void* c, std::uint64_t count) {
                                auto& in = *static_cast<TricklingInput*>(c);
                                in.offset = std::min(in.bytes->size(), in.offset + count);
                                return true;
                              },
                          .read =
                              [](void* c, std::uint8_t* data, std::size_t size) {
                                auto& in = *static_cast<TricklingInput*>(c);
                                std::size_t count = std::min<std::size_t>(
                                    {size, in.bytes->size() - in.offset, 1 + in.random() % 5000});
                                std::memcpy(data, in.bytes->data() + in.offset, count);
                                in.offset += count;
                                return count;
                              }},
               ConversionSinks{.dxf = StringSink(trickled.dxf),
                               .trace = StringSink(trickled.trace),
                               .console = StringSink(trickled.console)});
  EXPECT_EQ(whole.trace.size(), trickled.trace.size());
  EXPECT_TRUE(whole.trace == trickled.trace);
  EXPECT_TRUE(whole.console == trickled.console);
  EXPECT_TRUE(whole.dxf == trickled.dxf);
  EXPECT_GT(whole.trace.size(), 10000u);
  EXPECT_GT(whole.dxf.size(), 1000000u);
}

}  // namespace
}  // namespace quelmor::test

namespace quelmor::test {
namespace {

TEST(Scan, PositionsBeyond2GiBPrintAsPlainDecimals) {
  VirtualModel model;
  model.size = 5'000'000'100ULL;
  const std::uint64_t start = 5'000'000'000ULL;
  model.stretches[start + 1] = {0x07};
  model.stretches[start + 2] = {0x29, 0x00, 0, 0, 1, 0, 5, 0,    6,    0, 7,
                                0,    0,    0, 0, 0, 0, 0, 0x10, 0x00, 1, 0};

  const Outputs out = ScanVirtualModel(model, start);

  EXPECT_EQ(out.trace, "5000000001; 29 - 1 vertex\r\n5000000019; LineTo 1\r\n");
  EXPECT_EQ(out.dxf, DxfLine(5000000001LL, {}, {5, -7, 6}));
  // The first line, then one per zero byte after the records until the last two bytes.
  EXPECT_TRUE(out.console.starts_with("5000000000:7\r\n5000000023:0\r\n5000000024:0\r\n"));
  EXPECT_TRUE(out.console.ends_with("5000000097:0\r\n"));
}

}  // namespace
}  // namespace quelmor::test
