// Writes made models with the one encoder, for the scripts that need them as files:
//   make_cases fuzz-seeds DIR    record streams around the edges, to seed the fuzz corpus
//   make_cases wine-corpus DIR   the models that the Linux and the Windows builds convert side
//                                by side under wine
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "model_builder.h"
#include "seeded_random.h"

namespace quelmor::test {
namespace {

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

// The corpus's models: every unread byte from a pattern, a zero byte between records.
ModelBuilder WineModel() {
  return ModelBuilder(UnreadBytes::Patterned());
}

// The points of a 0x29 vertex list of n points; point i is a function of i and `seed`.
std::vector<ModelPoint> Points29(int n, int seed) {
  std::vector<ModelPoint> points;
  for (int i = 1; i <= n; ++i) {
    points.push_back({(i * 37 + seed) % 65536 - 32768, (i * 101 + seed) % 3001 - 1500,
                      i % 7 == 0 ? 0 : i * 13 - seed});
  }
  return points;
}

// The points of a 0x1A vertex list of n points.
std::vector<ModelPoint> Points1A(int n, int seed) {
  std::vector<ModelPoint> points;
  for (int i = 1; i <= n; ++i) points.push_back({i * 7 - seed, i * 3, i % 3 == 0 ? 0 : -i * 5});
  return points;
}

bool WriteWineCorpus(const std::string& dir) {
  bool ok = true;
  auto model = [&](const std::string& name, const ByteVector& bytes) {
    ok = WriteModel(dir + "/" + name + ".mdl", bytes) && ok;
  };
  model("empty", {});
  model("short", ByteVector(100, 0x29));
  model("lead-in-only", WineModel().CutBy(1).bytes());
  model("one-byte-past", WineModel().bytes());
  model("opcode-at-end", WineModel().Bytes({0x29, 0x00}).bytes());

  // One model per record kind, each after a vertex list so that it has points to draw, and
  // before a marker.
  auto record = [&](const std::string& name, auto add) {
    ModelBuilder m = WineModel();
    m.VertexList29(Points29(12, 5));
    add(m);
    m.Marker0D(0x00, 0x80);
    model("record-" + name, m.bytes());
  };
  record("0d-8000", [](ModelBuilder& m) { m.Marker0D(0x00, 0x80); });
  record("0d-other", [](ModelBuilder& m) { m.Marker0D(0x80, 0x00); });
  record("0f", [](ModelBuilder& m) { m.MoveTo(5).MoveTo(9); });
  record("10", [](ModelBuilder& m) { m.LineTo(7).LineTo(7).LineTo(0); });
  record("18", [](ModelBuilder& m) { m.Skipped(0x18, 0x09); });
  record("22", [](ModelBuilder& m) { m.Skipped(0x22, 0); });
  record("23", [](ModelBuilder& m) { m.Skipped(0x23, {1, 2}); });
  record("24-hit", [](ModelBuilder& m) { m.ViewEffect24(0x52).LineTo(3); });
  record("24-miss", [](ModelBuilder& m) { m.ViewEffect24(0x53).LineTo(3); });
  record("25", [](ModelBuilder& m) { m.Skipped(0x25, 0x07); });
  record("38", [](ModelBuilder& m) { m.Skipped(0x38, 0); });
  // The look-ahead byte, then a line whose record follows it without a zero byte between.
  record("39-hit", [](ModelBuilder& m) { m.ViewEffect39(0x5C).Bytes({0x29, 0x10, 0x00, 4, 0}); });
  record("39-miss", [](ModelBuilder& m) { m.ViewEffect39(0x5C).Bytes({0x2A, 0x10, 0x00, 4, 0}); });
  record("43", [](ModelBuilder& m) { m.Skipped(0x43, 0x05); });
  record("46", [](ModelBuilder& m) { m.Skipped(0x46, 0x05); });
  record("48-hit", [](ModelBuilder& m) { m.Skipped(0x48, 0x05); });
  record("48-miss", [](ModelBuilder& m) { m.Skipped(0x48, 0xFE, 0x05); });
  record("50", [](ModelBuilder& m) { m.Skipped(0x50, 0); });
  record("51", [](ModelBuilder& m) { m.Skipped(0x51, 0); });
  record("52-miss", [](ModelBuilder& m) { m.Skipped(0x52, 0xF1, 0); });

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
      model(name, WineModel().VertexList29(Points29(12, 9)).Face(kind, corners).bytes());
    }
  }
  model("list-1a", WineModel()
                       .VertexList1A(Points1A(40, 3))
                       .Face(0x2A, {1, 2, 3, 4})
                       .Face(0x7A, {3, 5, 7, 9, 11})
                       .bytes());
  model("list-29-long", WineModel()
                            .VertexList29(Points29(255, 17))
                            .Face(0x3E, {250, 251, 252, 253, 254, 255})
                            .LineTo(255)
                            .bytes());
  model("list-29-past-window", WineModel()
                                   .VertexList29(Points29(171, 2))
                                   .VertexList29(Points29(3, 8))
                                   .Face(0x2A, {1, 2, 3, 170})
                                   .bytes());
  // Bytes that start no record, between and around records.
  model("unrecognised", WineModel()
                            .Bytes({0x07, 0xAB, 0x00, 0x2A, 0x01, 0x48, 0x00, 0x00})
                            .VertexList29(Points29(4, 1))
                            .Bytes({0xFF, 0xFF, 0x00, 0x3E})
                            .Face(0x3E, {1, 2, 3, 4})
                            .bytes());
  // The header, then random bytes.
  ModelBuilder random = WineModel().CutBy(1);
  SeededRandom bits(20261218);
  for (int i = 0; i < 30000; ++i) random.bytes().push_back(bits.Byte());
  model("random", random.bytes());
  // Records that the end of the file cuts short.
  model("cut-list-29", WineModel().VertexList29(Points29(20, 4)).CutBy(150).bytes());
  model("cut-face-2a", WineModel()
                           .VertexList29(Points29(8, 4))
                           .Face(0x2A, {1, 2, 3, 4, 5, 6, 7, 8})
                           .CutBy(7)
                           .bytes());
  model("cut-face-7a",
        WineModel().VertexList29(Points29(8, 4)).Face(0x7A, {1, 2, 3, 4, 5, 6}).CutBy(20).bytes());
  model("cut-look-ahead",
        WineModel().VertexList29(Points29(8, 4)).ViewEffect39(0x5E).CutBy(1).bytes());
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
