// Writes made models with the one encoder, for the scripts that need them as files:
//   make_cases fuzz-seeds DIR    record streams around the edges, to seed the fuzz corpus
//   make_cases wine-corpus DIR   the models that the Linux and the Windows builds convert side
//                                by side under wine
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model_builder.h"

namespace quelmor::test {
namespace {

// Gives the bytes of a list in turn, over and over.
struct Cycle {
  std::vector<std::uint8_t> bytes;
  std::size_t next = 0;
  std::uint8_t operator()() {
    const std::uint8_t byte = bytes[next];
    next = (next + 1) % bytes.size();
    return byte;
  }
};

bool WriteModel(const std::string& path, const ByteVector& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::cerr << "make_cases: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

// --- Fuzz seeds: records alone, which the fuzz target also places at the scan start --------

bool WriteFuzzSeeds(const std::string& dir) {
  bool ok = true;
  auto seed = [&](const char* name, const ModelBuilder& m) {
    ok = WriteModel(dir + "/made-" + name, m.bytes()) && ok;
  };
  // An opcode cut short.
  seed("cut-opcode", ModelBuilder::RecordsOnly().Bytes({0x29}));
  // The longest record reaching past the window, then a face list cut short.
  seed("long-list", ModelBuilder::RecordsOnly()
                        .VertexList29(std::vector<ModelPoint>(255))
                        .Bytes({0x2A, 0x00, 0x04}));
  // A fan cut by the file's end.
  seed("cut-fan", ModelBuilder::RecordsOnly().Bytes({0x2A, 0x00, 0xFF}));
  // A record ending at the window's edge.
  seed("window-edge",
       ModelBuilder::RecordsOnly().Bytes({0x7A, 0x00, 0x06}).Zeros(2045).Bytes({0x10, 0x00}));
  // View effects with their look-ahead byte between pen lines.
  ModelBuilder views = ModelBuilder::RecordsOnly();
  for (int i = 0; i < 40; ++i) views.LineTo(5).ViewEffect39(0x5C).Bytes({0x29});
  seed("pen-and-views", views);
  // A file that ends before the scan start.
  seed("short-file", ModelBuilder::RecordsOnly().Zeros(5999));
  return ok;
}

// --- The wine corpus ---------------------------------------------------------------------------

// A model whose header bytes are 0x55, which the converter never reads, and whose records each
// follow a zero byte: the scan meets that byte as an unrecognised position between records.
struct WineModel {
  ByteVector bytes = ByteVector(static_cast<std::size_t>(kScanStart), 0x55);

  WineModel& Raw(std::initializer_list<int> values) {
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  // A 0x29 vertex list of n points; point i is a function of i and `seed`.
  WineModel& List29(int n, int seed) {
    Raw({0});
    Cycle head{{0x11, 0x22, 0x33}};
    Cycle entry{{1, 2, 3, 4, 5, 6}};
    AppendVertexListHead(bytes, 0x29, static_cast<std::size_t>(n), head);
    for (int i = 1; i <= n; ++i) {
      AppendVertexEntry(bytes, 0x29,
                        {(i * 37 + seed) % 65536 - 32768, (i * 101 + seed) % 3001 - 1500,
                         i % 7 == 0 ? 0 : i * 13 - seed},
                        entry);
    }
    return *this;
  }
  // A 0x1A vertex list of n points.
  WineModel& List1A(int n, int seed) {
    Raw({0});
    Cycle head{{0x11, 0x22, 0x33}};
    AppendVertexListHead(bytes, 0x1A, static_cast<std::size_t>(n), head);
    for (int i = 1; i <= n; ++i) {
      AppendVertexEntry(bytes, 0x1A, {i * 7 - seed, i * 3, i % 3 == 0 ? 0 : -i * 5}, head);
    }
    return *this;
  }
  // A face record (0x2A, 0x3E or 0x7A) naming the given slots.
  WineModel& Face(std::uint8_t opcode, const std::vector<int>& slots) {
    Raw({0});
    Cycle head{{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14}};
    SameByte corner_rest{1};
    AppendFaceHead(bytes, opcode, slots.size(), head);
    for (int slot : slots) {
      AppendFaceCorner(bytes, opcode, static_cast<std::uint8_t>(slot), corner_rest);
    }
    return *this;
  }
  WineModel& Pen(std::uint8_t opcode, int slot) {
    Raw({0});
    SameByte zero{0};
    AppendPen(bytes, opcode, static_cast<std::uint8_t>(slot), zero);
    return *this;
  }
  // A view effect; a 0x39's look-ahead byte is appended next with Raw.
  WineModel& ViewEffect(std::uint8_t opcode, int code) {
    Raw({0});
    Cycle rest{{1, 2, 3, 4, 5, 6, 7}};
    AppendViewEffect(bytes, opcode, static_cast<std::uint8_t>(code), rest);
    return *this;
  }
  WineModel& Fixed(std::uint8_t opcode, std::uint8_t filler) {
    Raw({0});
    SameByte fill{filler};
    AppendFixedRecord(bytes, opcode, fill);
    return *this;
  }
  WineModel& FixedWithGuard(std::uint8_t opcode, std::uint8_t guard, std::uint8_t filler) {
    Raw({0});
    SameByte fill{filler};
    AppendFixedRecord(bytes, opcode, guard, fill);
    return *this;
  }
  WineModel& Marker(int low, int high) { return Raw({0, 0x0D, 0x00, low, high}); }
  WineModel& CutBy(std::size_t count) {
    bytes.resize(bytes.size() - count);
    return *this;
  }
};

bool WriteWineCorpus(const std::string& dir) {
  bool ok = true;
  auto model = [&](const std::string& name, const ByteVector& bytes) {
    ok = WriteModel(dir + "/" + name + ".mdl", bytes) && ok;
  };
  model("empty", {});
  model("short", ByteVector(100, 0x29));
  model("lead-in-only", WineModel().bytes);
  model("one-byte-past", WineModel().Raw({0}).bytes);
  model("opcode-at-end", WineModel().Raw({0, 0x29, 0x00}).bytes);

  // One model per record kind, each after a vertex list so that it has points to draw, and
  // before a marker.
  auto record = [&](const std::string& name, auto add) {
    WineModel m;
    m.List29(12, 5);
    add(m);
    m.Marker(0x00, 0x80);
    model("record-" + name, m.bytes);
  };
  record("0d-8000", [](WineModel& m) { m.Marker(0x00, 0x80); });
  record("0d-other", [](WineModel& m) { m.Marker(0x80, 0x00); });
  record("0f", [](WineModel& m) { m.Pen(0x0F, 5).Pen(0x0F, 9); });
  record("10", [](WineModel& m) { m.Pen(0x10, 7).Pen(0x10, 7).Pen(0x10, 0); });
  record("18", [](WineModel& m) { m.Fixed(0x18, 0x09); });
  record("22", [](WineModel& m) { m.Fixed(0x22, 0); });
  record("23", [](WineModel& m) {
    m.Raw({0});
    Cycle fill{{1, 2}};
    AppendFixedRecord(m.bytes, 0x23, fill);
  });
  record("24-hit", [](WineModel& m) { m.ViewEffect(0x24, 0x52).Pen(0x10, 3); });
  record("24-miss", [](WineModel& m) { m.ViewEffect(0x24, 0x53).Pen(0x10, 3); });
  record("25", [](WineModel& m) { m.Fixed(0x25, 0x07); });
  record("38", [](WineModel& m) { m.Fixed(0x38, 0); });
  // The look-ahead byte, then a line whose record follows it without a zero byte between.
  record("39-hit", [](WineModel& m) { m.ViewEffect(0x39, 0x5C).Raw({0x29, 0x10, 0x00, 4, 0}); });
  record("39-miss", [](WineModel& m) { m.ViewEffect(0x39, 0x5C).Raw({0x2A, 0x10, 0x00, 4, 0}); });
  record("43", [](WineModel& m) { m.Fixed(0x43, 0x05); });
  record("46", [](WineModel& m) { m.Fixed(0x46, 0x05); });
  record("48-hit", [](WineModel& m) { m.Fixed(0x48, 0x05); });
  record("48-miss", [](WineModel& m) { m.FixedWithGuard(0x48, 0xFE, 0x05); });
  record("50", [](WineModel& m) { m.Fixed(0x50, 0); });
  record("51", [](WineModel& m) { m.Fixed(0x51, 0); });
  record("52-miss", [](WineModel& m) { m.FixedWithGuard(0x52, 0xF1, 0); });

  for (const std::uint8_t kind : {std::uint8_t{0x2A}, std::uint8_t{0x3E}, std::uint8_t{0x7A}}) {
    for (const std::vector<int>& corners :
         std::vector<std::vector<int>>{{},
                                       {1, 2},
                                       {1, 2, 3},
                                       {1, 2, 3, 4},
                                       {1, 2, 3, 4, 5, 6},
                                       {0, 9, 12, 200, 3, 3, 7, 1, 2, 11}}) {
      char name[32];
      std::snprintf(name, sizeof name, "face-%02x-%zu", kind, corners.size());
      model(name, WineModel().List29(12, 9).Face(kind, corners).bytes);
    }
  }
  model("list-1a",
        WineModel().List1A(40, 3).Face(0x2A, {1, 2, 3, 4}).Face(0x7A, {3, 5, 7, 9, 11}).bytes);
  model(
      "list-29-long",
      WineModel().List29(255, 17).Face(0x3E, {250, 251, 252, 253, 254, 255}).Pen(0x10, 255).bytes);
  model("list-29-past-window",
        WineModel().List29(171, 2).List29(3, 8).Face(0x2A, {1, 2, 3, 170}).bytes);
  // Bytes that start no record, between and around records.
  model("unrecognised", WineModel()
                            .Raw({0, 0x07, 0xAB, 0x00, 0x2A, 0x01, 0x48, 0x00, 0x00})
                            .List29(4, 1)
                            .Raw({0xFF, 0xFF, 0x00, 0x3E})
                            .Face(0x3E, {1, 2, 3, 4})
                            .bytes);
  WineModel random;
  std::mt19937 bits(20261218);
  for (int i = 0; i < 30000; ++i) random.bytes.push_back(static_cast<std::uint8_t>(bits() >> 24));
  model("random", random.bytes);
  // Records that the end of the file cuts short.
  model("cut-list-29", WineModel().List29(20, 4).CutBy(150).bytes);
  model("cut-face-2a",
        WineModel().List29(8, 4).Face(0x2A, {1, 2, 3, 4, 5, 6, 7, 8}).CutBy(7).bytes);
  model("cut-face-7a", WineModel().List29(8, 4).Face(0x7A, {1, 2, 3, 4, 5, 6}).CutBy(20).bytes);
  model("cut-look-ahead", WineModel().List29(8, 4).ViewEffect(0x39, 0x5E).CutBy(1).bytes);
  return ok;
}

}  // namespace
}  // namespace quelmor::test

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "fuzz-seeds") {
    return quelmor::test::WriteFuzzSeeds(argv[2]) ? 0 : 1;
  }
  if (argc == 3 && std::string_view(argv[1]) == "wine-corpus") {
    return quelmor::test::WriteWineCorpus(argv[2]) ? 0 : 1;
  }
  std::cerr << "usage: make_cases fuzz-seeds|wine-corpus DIR\n";
  return 2;
}
