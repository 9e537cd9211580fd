// The real binary, run in a scratch directory: all three outputs and the exit status, byte for
// byte, and the files that each failure leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "binary_runner.h"
#include "convert_in_memory.h"
#include "expected_output.h"
#include "model_builder.h"

namespace quelmor::testing {
namespace {

namespace fs = std::filesystem;

// A file's bytes in short: its size and a hash, so that a failure prints a line, not a model.
std::string Digest(const std::string& bytes) {
  // std::hash promises equal results only within one run of a program, so digests may be compared
  // with each other here but must not be stored as expected values.
  return std::to_string(bytes.size()) + " bytes #" +
         std::to_string(std::hash<std::string>{}(bytes));
}

// Every entry below the directory: a file as its digest, a directory as "<dir>", a link as
// "-> target".
std::map<std::string, std::string> Listing(const fs::path& root) {
  // The map sorts by name, so the unspecified order in which the directory is walked cannot affect
  // a comparison.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    // Links are tested first because is_directory follows them: a link to a directory would
    // otherwise be listed as "<dir>" and its target lost.
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[name] = "<dir>";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = Digest(std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  return files;
}

// A model with a little of everything: lists, faces, a fan, a polyline, the pen, view effects,
// a marker and unrecognised bytes.
ModelBuilder SampleModel() {
  // Positions start at 6000 and grow by record size: after two loose bytes the 0x29 list at 6002
  // takes 6 + 5 * 12 = 66 bytes, which puts the 0x2A faces at 6068. Adding or resizing a record
  // moves the later positions in the hand-written expectations.
  ModelBuilder model;
  model.Bytes({0x07, 0xAB});
  model.VertexList29({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {50, 50, 80}});
  model.FaceList2A({1, 2, 3, 4});
  model.FaceList7A({5, 1, 2, 3, 4});
  model.Marker0D(0x00, 0x80);
  model.ViewEffect24(0x6E);
  model.MoveTo(1).LineTo(5).LineTo(3);
  model.VertexList1A({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {5, 9, 5}});
  model.Face3E({1, 2, 3, 4, 0});
  // The builder's records have 0 as their second byte, but this 0x2A is followed by 1. It is
  // expected on the console as "6220:2a" instead of being read as faces.
  model.Bytes({0x2A, 0x01});
  return model;
}

TEST(EndToEnd, ConvertsAModelAndWritesAllThreeOutputsByteForByte) {
  ScratchDir dir;
  const ModelBuilder model = SampleModel();
  dir.Write("sample.mdl", model.str());
  const RunResult run = RunConverter(dir.path(), {"sample.mdl"});
  // This comparison alone would miss a mistake that both conversions share, which is why the
  // literal texts below are checked too.
  const Outputs expected = ConvertInMemory(model.bytes());

  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.console, expected.console);
  EXPECT_EQ(dir.Read("sample.dxf"), expected.dxf);
  EXPECT_EQ(dir.Read("Dbg.txt"), expected.trace);

  // And what those outputs are, written out by hand.
  EXPECT_EQ(run.console, "6000:7\r\n6001:ab\r\n\r\n50.000000\r\n50.0000006220:2a\r\n");
  // Each number is the position where a record was found: 6068 + 14 + 4 * 2 = 6090 for the 0x7A
  // fan, then 6090 + 14 + 5 * 6 = 6134 for the marker. The ";" before 6152 is part of the expected
  // bytes.
  EXPECT_EQ(dir.Read("Dbg.txt"),
            "6002; 29 - 5 vertex\r\n6068; 2a\r\n6090; 7a\r\n6134; OD-80\r\n\r\n"
            "6138; Vieweffect24 6e\r\n6148; MoveTo 1\r\n;6152; LineTo 5\r\n6156; LineTo 3\r\n"
            "6160; 1a - 5 vertex\r\n6196; 3e - 5\r\n");
  // The stored point (50, 50, 80) is drawn as p5 = (50, -80, 50). The sign of zero matters in a
  // comparison of bytes: the points of the 0x1A list have -0.0 as their second coordinate, those
  // of the 0x29 list a plain 0.
  const DxfPoint p1{0, 0, 0}, p2{100, 0, 0}, p3{100, 0, 100}, p4{0, 0, 100}, p5{50, -80, 50};
  const DxfPoint q1{0, -0.0, 0}, q2{10, -0.0, 0}, q3{10, -10, 0}, q4{0, -10, 0};
  // Faces and the polyline have the position of their vertex list, 6002 or 6160, as layer, while
  // the lines have 502. The fan 5, 1, 2, 3, 4 becomes three triangles around slot 5, each
  // repeating its first corner as the fourth. The outline's last slot, 0, is expected as q1 again.
  EXPECT_EQ(dir.Read("sample.dxf"),
            DxfDocument(DxfFace(6002, p1, p2, p3, p4) + DxfFace(6002, p5, p1, p2, p5) +
                        DxfFace(6002, p5, p2, p3, p5) + DxfFace(6002, p5, p3, p4, p5) +
                        DxfLine(502, p1, p5) + DxfLine(502, p5, p3) +
                        DxfPolyline(6160, {q1, q2, q3, q4, q1})));
}

// The file name is cut at its first dot, so ship.hull.mdl gives ship.dxf, while the dots in
// "./my.models" do not count. The trace log follows the working directory, not the model.
TEST(EndToEnd, TheDrawingLandsBesideTheModelAndTheTraceLogInTheCurrentDirectory) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "my.models" / "set");
  dir.Write("my.models/set/ship.hull.mdl", SampleModel().str());
  const RunResult run = RunConverter(dir.path(), {"./my.models/set/ship.hull.mdl"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(dir.Exists("my.models/set/ship.dxf"));
  EXPECT_TRUE(dir.Exists("Dbg.txt"));
  EXPECT_FALSE(dir.Exists("my.models/set/Dbg.txt"));

  // A name of dots alone gives ".dxf" in its directory.
  dir.Write("my.models/...", SampleModel().str());
  EXPECT_EQ(RunConverter(dir.path(), {"my.models/..."}).status, 0);
  EXPECT_EQ(dir.Read("my.models/.dxf"), ConvertInMemory(SampleModel().bytes()).dxf);
}

// The old files are far longer than the new outputs, so a file opened without truncation would
// keep a tail of x or y and fail the comparison.
TEST(EndToEnd, ExistingOutputsAreWrittenAnew) {
  ScratchDir dir;
  dir.Write("m.mdl", SampleModel().str());
  dir.Write("m.dxf", std::string(100000, 'x'));
  dir.Write("Dbg.txt", std::string(100000, 'y'));
  ASSERT_EQ(RunConverter(dir.path(), {"m.mdl"}).status, 0);
  const Outputs expected = ConvertInMemory(SampleModel().bytes());
  EXPECT_EQ(dir.Read("m.dxf"), expected.dxf);
  EXPECT_EQ(dir.Read("Dbg.txt"), expected.trace);
}

// Each set-up failure: its message, status 1, and exactly the files it leaves.
TEST(EndToEnd, SetUpFailuresLeaveTheirFilesAsTheyWere) {
  const std::string model_bytes = SampleModel().str();
  const std::string model = Digest(model_bytes);
  const std::string old_trace_bytes = "old trace\n";
  const std::string old_trace = Digest(old_trace_bytes);
  // An empty drawing in filesAfter marks a failure at the trace log: by then the drawing has been
  // created, but nothing has been written to it.
  const std::string empty = Digest("");
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> prepare;
    std::vector<std::string> arguments;
    std::string message;
    std::map<std::string, std::string> filesAfter;
  } cases[] = {
      {"no argument",
       [&](const ScratchDir& d) { d.Write("Dbg.txt", old_trace_bytes); },
       {},
       "Usage QUELMOR file.MDL\r\n",
       {{"Dbg.txt", old_trace}}},
      {"two arguments",
       [&](const ScratchDir& d) { d.Write("m.mdl", model_bytes); },
       {"m.mdl", "m.mdl"},
       "Usage QUELMOR file.MDL\r\n",
       {{"m.mdl", model}}},
      {"missing model", [](const ScratchDir&) {}, {"missing.mdl"}, "cannot open inputfile\r\n", {}},
      {"empty argument", [](const ScratchDir&) {}, {""}, "cannot open inputfile\r\n", {}},
      {"a directory",
       [](const ScratchDir& d) { fs::create_directory(d.path() / "models.mdl"); },
       {"models.mdl"},
       "cannot open inputfile\r\n",
       {{"models.mdl", "<dir>"}}},
      {"the drawing's name is a directory",
       [&](const ScratchDir& d) {
         d.Write("m.mdl", model_bytes);
         // A directory cannot be opened for writing whatever the user's rights, unlike a read-only
         // file, which root could still write.
         fs::create_directory(d.path() / "m.dxf");
       },
       {"m.mdl"},
       "cannot open outputfile\r\n",
       {{"m.mdl", model}, {"m.dxf", "<dir>"}}},
      {"the trace log's name is a directory",
       [&](const ScratchDir& d) {
         d.Write("m.mdl", model_bytes);
         fs::create_directory(d.path() / "Dbg.txt");
       },
       {"m.mdl"},
       "cannot open outputfile\r\n",
       {{"m.mdl", model}, {"m.dxf", empty}, {"Dbg.txt", "<dir>"}}},
      {"the model would be its own drawing",
       [&](const ScratchDir& d) { d.Write("m.dxf", model_bytes); },
       {"m.dxf"},
       "cannot open outputfile\r\n",
       {{"m.dxf", model}}},
      {"the drawing's name links to the model",
       [&](const ScratchDir& d) {
         d.Write("m.mdl", model_bytes);
         // The target is relative to the link's own directory, and Listing gives it as stored,
         // hence "-> m.mdl". The model's unchanged digest shows that it was not truncated through
         // the link.
         fs::create_symlink("m.mdl", d.path() / "m.dxf");
       },
       {"m.mdl"},
       "cannot open outputfile\r\n",
       {{"m.mdl", model}, {"m.dxf", "-> m.mdl"}}},
      {"the model would be its own trace log",
       [&](const ScratchDir& d) { d.Write("Dbg.txt", model_bytes); },
       {"Dbg.txt"},
       "cannot open outputfile\r\n",
       {{"Dbg.txt", model}, {"Dbg.dxf", empty}}},
      {"the trace log is a hard link to the model",
       [&](const ScratchDir& d) {
         fs::create_directory(d.path() / "in");
         d.Write("in/m.mdl", model_bytes);
         // The two names share one file but not their text, so comparing paths could not tell that
         // writing the log would overwrite the model.
         fs::create_hard_link(d.path() / "in/m.mdl", d.path() / "Dbg.txt");
       },
       {"in/m.mdl"},
       "cannot open outputfile\r\n",
       {{"in", "<dir>"}, {"in/m.mdl", model}, {"in/m.dxf", empty}, {"Dbg.txt", model}}},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case keeps leftovers out of the next listing, which must match in
    // full: a stray file fails a case just as a missing one does.
    ScratchDir dir;
    c.prepare(dir);
    const RunResult run = RunConverter(dir.path(), c.arguments);
    EXPECT_TRUE(run.exited) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.console, c.message) << c.name;
    EXPECT_EQ(run.errors, "") << c.name;
    EXPECT_EQ(Listing(dir.path()), c.filesAfter) << c.name;
  }
}

// /dev/full opens normally and fails on writing, so set-up passes and the error shows only once
// output is written. That is why the conversion's whole console text comes before the message
// here.
TEST(EndToEnd, AFullDiskIsReportedAndNotTakenForSuccess) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const char* output : {"m.dxf", "Dbg.txt"}) {
    ScratchDir dir;
    dir.Write("m.mdl", SampleModel().str());
    fs::create_symlink("/dev/full", dir.path() / output);
    const RunResult run = RunConverter(dir.path(), {"m.mdl"});
    EXPECT_EQ(run.status, 1) << output;
    const Outputs expected = ConvertInMemory(SampleModel().bytes());
    EXPECT_EQ(run.console, expected.console + "cannot write outputfile\r\n") << output;
  }
}

// Writing to a pipe without a reader raises SIGPIPE, which by default ends the process. Here the
// run must still exit with status 0 and complete both files: unlike a full disk, a lost console is
// no failure.
TEST(EndToEnd, ALostConsoleReaderDoesNotStopTheDrawing) {
  // Lots of console lines: a stretch of bytes that start no record.
  ModelBuilder model;
  // A line such as "6000:1" with its CRLF takes 8 bytes, so this stretch makes over 2 MB of
  // console text, far more than a Linux pipe holds by default. It also moves the sample's records
  // up by 300000 positions, so the hand-written texts do not apply.
  model.Bytes(std::vector<std::uint8_t>(300000, 0x01)).Bytes(SampleModel().bytes());
  const Outputs expected = ConvertInMemory(model.bytes());
  for (const RunOptions& options :
       {RunOptions{.closeStdout = true}, RunOptions{.readerStopsAfter = 10}}) {
    ScratchDir dir;
    dir.Write("m.mdl", model.str());
    const RunResult run = RunConverter(dir.path(), {"m.mdl"}, options);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.Read("m.dxf"), expected.dxf);
    EXPECT_EQ(dir.Read("Dbg.txt"), expected.trace);
  }
}

}  // namespace
}  // namespace quelmor::testing
