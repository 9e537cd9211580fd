// The fuzz target's checks in the ordinary test run: every kept finding and every example model
// still converts with all invariants holding, and the checks themselves reject broken outputs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/output_writer.h"
#include "conversion_invariants.h"
#include "convert_in_memory.h"
#include "model/model_stream.h"
#include "model_builder.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzRegressions, EveryKeptInputAndExampleKeepsTheInvariants) {
  std::vector<fs::path> inputs;
  for (const char* dir : {"fuzz/regressions", "examples"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(QUELMOR_SOURCE_DIR) / dir)) {
      if (!entry.is_regular_file()) continue;
      if (std::string(dir) == "examples" && entry.path().extension() != ".mdl") continue;
      inputs.push_back(entry.path());
    }
  }
  ASSERT_GE(inputs.size(), 5u);
  // With the command line's buffers, and with the smallest ones, as the fuzz target has them.
  const BufferSizes smallest{.model = kMinModelBuffer, .output = kMinOutputCapacity};
  for (const fs::path& input : inputs) {
    EXPECT_EQ(ConvertAndCheck(FileBytes(input)), "") << input;
    EXPECT_EQ(ConvertAndCheck(FileBytes(input), smallest), "") << input;
  }
}

// The densest output that records can make, face lists of 255 corners at the widest
// coordinates, stays within the bound, and not far below it: the bound is not loose.
TEST(FuzzRegressions, TheDensestRecordsStayWithinTheOutputBound) {
  ModelBuilder model;
  model.VertexList29(std::vector<ModelPoint>(255, ModelPoint{-32768, -32768, 32767}));
  for (int i = 0; i < 100; ++i) model.FaceList2A(std::vector<int>(255, 1));
  const Outputs out = ConvertInMemory(model.bytes());
  EXPECT_EQ(CheckConversionInvariants(model.bytes(), {out.dxf, out.trace, out.console}), "");
  const double per_byte =
      static_cast<double>(out.dxf.size() + out.trace.size() + out.console.size()) /
      static_cast<double>(model.bytes().size() + 1);
  EXPECT_GT(per_byte, 0.8 * kMaxOutputPerInputByte);
}

// A model that writes every kind of output, so that each kind of damage below has something
// to damage.
ModelBuilder SampleModel() {
  ModelBuilder model;
  model.Bytes({0x07});
  model.VertexList1A({{1, 2, 0}, {-32768, 5, 32767}, {7, 8, 9}, {4, 4, 4}, {0, 1, 0}});
  model.MoveTo(1).LineTo(2);
  model.ViewEffect24(0x52);
  model.FaceList7A({1, 2, 3, 4, 5});
  model.Face3E({1, 2, 3, 4, 5});
  model.Marker0D(0x00, 0x80);
  model.MoveTo(3);
  return model;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "the damage finds no " << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(FuzzRegressions, TheChecksRejectDamagedOutputs) {
  const ModelBuilder model = SampleModel();
  const Outputs good = ConvertInMemory(model.bytes());
  ASSERT_EQ(CheckConversionInvariants(model.bytes(), {good.dxf, good.trace, good.console}), "");
  const struct {
    const char* name;
    std::function<void(Outputs&)> damage;
  } cases[] = {
      {"trailer cut", [](Outputs& o) { o.dxf.resize(o.dxf.size() - 5); }},
      {"no CR", [](Outputs& o) { o.dxf = Replaced(o.dxf, "0\r\nLINE", "0\nLINE"); }},
      {"prologue", [](Outputs& o) { o.dxf = Replaced(o.dxf, "HEADER", "HEADEr"); }},
      {"entity dropped",
       [](Outputs& o) {
         const std::size_t at = o.dxf.find("0\r\nLINE");
         o.dxf.erase(at, o.dxf.find("0\r\n3DFACE") - at);
       }},
      {"group order",
       [](Outputs& o) { o.dxf = Replaced(o.dxf, "62\r\n1\r\n10", "62\r\n1\r\n11"); }},
      {"colour", [](Outputs& o) { o.dxf = Replaced(o.dxf, "62\r\n1\r\n", "62\r\n2\r\n"); }},
      {"coordinate form", [](Outputs& o) { o.dxf = Replaced(o.dxf, "-32768.000000", "-32768.0"); }},
      {"coordinate range",
       [](Outputs& o) { o.dxf = Replaced(o.dxf, "-32768.000000", "-32769.000000"); }},
      {"negative zero off y",
       [](Outputs& o) { o.dxf = Replaced(o.dxf, "10\r\n0.000000", "10\r\n-0.000000"); }},
      {"layer", [](Outputs& o) { o.dxf = Replaced(o.dxf, "8\r\n500\r\n", "8\r\n501\r\n"); }},
      {"SEQEND layer",
       [](Outputs& o) { o.dxf = Replaced(o.dxf, "SEQEND\r\n8\r\n0", "SEQEND\r\n8\r\n500"); }},
      {"vertex dropped",
       [](Outputs& o) {
         const std::size_t at = o.dxf.find("0\r\nVERTEX");
         o.dxf.erase(at, o.dxf.find("0\r\nVERTEX", at + 1) - at);
       }},
      {"trace order", [](Outputs& o) { o.trace = Replaced(o.trace, "6001; 1a", "6100; 1a"); }},
      {"trace detail", [](Outputs& o) { o.trace = Replaced(o.trace, "MoveTo 1", "MoveTo 2"); }},
      {"trace template", [](Outputs& o) { o.trace = Replaced(o.trace, "; 7a", ": 7a"); }},
      {"MoveTo without ;", [](Outputs& o) { o.trace.pop_back(); }},
      {"trace line lost", [](Outputs& o) { o.trace = Replaced(o.trace, "OD-80\r\n\r\n", ""); }},
      {"console position", [](Outputs& o) { o.console = Replaced(o.console, "6000:7", "6000:8"); }},
      {"fan value lost", [](Outputs& o) { o.console.resize(o.console.size() - 10); }},
      {"too much output", [](Outputs& o) { o.console.append(200 * 8000, '\n'); }},
  };
  for (const auto& c : cases) {
    Outputs damaged = good;
    c.damage(damaged);
    EXPECT_NE(
        CheckConversionInvariants(model.bytes(), {damaged.dxf, damaged.trace, damaged.console}), "")
        << c.name;
  }
}

}  // namespace
}  // namespace quelmor::test
