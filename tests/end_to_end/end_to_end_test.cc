// The real binary, run in a scratch directory: all three outputs and the exit status, byte for
// byte, and the files that each failure leaves behind.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "binary_runner.h"
#include "conversion_invariants.h"
#include "convert_in_memory.h"
#include "expected_output.h"
#include "model_builder.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// A file's bytes in short: its size and a hash, so that a failure prints a line, not a model.
std::string Digest(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes #" +
         std::to_string(std::hash<std::string>{}(bytes));
}

// Every entry below the directory: a file as its digest, a directory as "<dir>", a link as
// "-> target".
std::map<std::string, std::string> Listing(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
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
  model.Bytes({0x2A, 0x01});
  return model;
}

TEST(EndToEnd, ConvertsAModelAndWritesAllThreeOutputsByteForByte) {
  ScratchDir dir;
  const ModelBuilder model = SampleModel();
  dir.Write("sample.mdl", model.str());
  const RunResult run = RunConverter(dir.path(), {"sample.mdl"});
  const Outputs expected = ConvertInMemory(model.bytes());

  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.console, expected.console);
  EXPECT_EQ(dir.Read("sample.dxf"), expected.dxf);
  EXPECT_EQ(dir.Read("Dbg.txt"), expected.trace);

  // And what those outputs are, written out by hand.
  EXPECT_EQ(run.console, "6000:7\r\n6001:ab\r\n\r\n50.000000\r\n50.0000006220:2a\r\n");
  EXPECT_EQ(dir.Read("Dbg.txt"),
            "6002; 29 - 5 vertex\r\n6068; 2a\r\n6090; 7a\r\n6134; OD-80\r\n\r\n"
            "6138; Vieweffect24 6e\r\n6148; MoveTo 1\r\n;6152; LineTo 5\r\n6156; LineTo 3\r\n"
            "6160; 1a - 5 vertex\r\n6196; 3e - 5\r\n");
  const DxfPoint p1{0, 0, 0}, p2{100, 0, 0}, p3{100, 0, 100}, p4{0, 0, 100}, p5{50, -80, 50};
  const DxfPoint q1{0, -0.0, 0}, q2{10, -0.0, 0}, q3{10, -10, 0}, q4{0, -10, 0};
  EXPECT_EQ(dir.Read("sample.dxf"),
            DxfDocument(DxfFace(6002, p1, p2, p3, p4) + DxfFace(6002, p5, p1, p2, p5) +
                        DxfFace(6002, p5, p2, p3, p5) + DxfFace(6002, p5, p3, p4, p5) +
                        DxfLine(502, p1, p5) + DxfLine(502, p5, p3) +
                        DxfPolyline(6160, {q1, q2, q3, q4, q1})));
}

TEST(EndToEnd, TheDrawingLandsBesideTheModelAndTheTraceLogInTheCurrentDirectory) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "my.models" / "set");
  dir.Write("my.models/set/ship.hull.mdl", SampleModel().str());
  const RunResult run = RunConverter(dir.path(), {"./my.models/set/ship.hull.mdl"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(dir.Exists("my.models/set/ship.dxf"));
  EXPECT_TRUE(dir.Exists("Dbg.txt"));
  EXPECT_FALSE(dir.Exists("my.models/set/Dbg.txt"));
}

// Where a file's name can be dots alone (not on Windows, where "..." names the directory).
TEST(EndToEnd, AModelNamedWithDotsAloneGivesDotDxfInItsDirectory) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "my.models");
  dir.Write("my.models/...", SampleModel().str());
  EXPECT_EQ(RunConverter(dir.path(), {"my.models/..."}).status, 0);
  EXPECT_EQ(dir.Read("my.models/.dxf"), ConvertInMemory(SampleModel().bytes()).dxf);
}

TEST(EndToEnd, ADrawingNamedByALinkToAMissingFileIsWrittenThroughTheLink) {
  ScratchDir dir;
  dir.Write("m.mdl", SampleModel().str());
  fs::create_symlink("made.dxf", dir.path() / "m.dxf");
  ASSERT_EQ(RunConverter(dir.path(), {"m.mdl"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "m.dxf"));
  EXPECT_EQ(dir.Read("made.dxf"), ConvertInMemory(SampleModel().bytes()).dxf);
}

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

// A lone -h, --help or --version that names no file: its text on standard output, status 0,
// no file touched. A file of that name is converted like any model.
TEST(EndToEnd, TheOptionsAnswerOnlyWhenNoFileHasTheirName) {
  // New texts, these among them, end their lines as the platform does: LF on Linux, so that
  // $(quelmor --version) is the bare version, CR LF on Windows.
  const std::string line_end = ConverterLineEnd();
  const std::string help_start = "Usage: quelmor MODEL" + line_end;
  for (const std::string option : {"-h", "--help", "--version"}) {
    ScratchDir dir;
    dir.Write("Dbg.txt", "old trace\n");
    const RunResult run = RunConverter(dir.path(), {option});
    EXPECT_TRUE(run.exited) << option;
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.errors, "") << option;
    if (option == "--version") {
      EXPECT_EQ(run.console, "quelmor " QUELMOR_VERSION + line_end);
    } else {
      EXPECT_EQ(run.console.substr(0, help_start.size()), help_start) << option;
      for (const char* named : {"-h, --help", "--version", "QUELMOR_NO_WAIT=1", "-b, --batch",
                                "-o, --output-dir DIR", "-r, --recursive", "--trace", "--listing",
                                "-j, --jobs N", "-q, --quiet", "--report FILE"}) {
        EXPECT_NE(run.console.find(named), std::string::npos) << option << " names " << named;
      }
      std::size_t other_line_ends = 0;
      for (std::size_t i = 0; i < run.console.size(); ++i) {
        const bool after_cr = i > 0 && run.console[i - 1] == '\r';
        if (run.console[i] == '\n' && after_cr != (line_end == "\r\n")) ++other_line_ends;
      }
      EXPECT_EQ(other_line_ends, 0u) << option;
      EXPECT_TRUE(run.console.ends_with(line_end)) << option;
    }
    EXPECT_EQ(Listing(dir.path()),
              (std::map<std::string, std::string>{{"Dbg.txt", Digest("old trace\n")}}))
        << option;

    ScratchDir with_file;
    with_file.Write(option, SampleModel().str());
    const Outputs expected = ConvertInMemory(SampleModel().bytes());
    const RunResult converted = RunConverter(with_file.path(), {option});
    EXPECT_EQ(converted.status, 0) << option << " as a file";
    EXPECT_EQ(converted.console, expected.console) << option << " as a file";
    EXPECT_EQ(with_file.Read(option + ".dxf"), expected.dxf) << option << " as a file";
    EXPECT_EQ(with_file.Read("Dbg.txt"), expected.trace) << option << " as a file";
  }
}

// Whether the user nobody can start the converter; says why the cases are left out when not.
bool UnprivilegedUserCanRunTheConverter() {
  const bool can = NobodyCanRunTheConverter();
  if (!can)
    std::cerr << "the read-only directory cases are left out: nobody cannot run "
              << ConverterPath();
  return can;
}

// One case of bad input or a failing environment: what the directory holds before the run,
// the run, and everything it must leave: status, console text, and every file byte for byte.
struct FaultCase {
  std::string name{};
  std::function<void(const ScratchDir&)> prepare{};
  std::vector<std::string> arguments{};
  std::string runIn{};  // the current directory of the run, below the scratch directory
  RunOptions options{};
  int status = 0;
  std::string console{};
  bool consoleMayBeCut = false;  // a reader that went away saw only the start of it
  std::map<std::string, std::string> filesAfter{};  // name -> Digest, "<dir>" or "-> target"
  std::string model{};  // the model file, hashed before and after the run ("" if there is none)
  // The model's bytes, when the outputs must also keep the fuzz target's invariants.
  std::optional<std::vector<std::uint8_t>> checkInvariantsOf{};
};

// Argument, opening and creation failures: the message, status 1, and every file as it was
// before the run (nothing created, removed or cut).
std::vector<FaultCase> SetUpFailureCases() {
  const std::string model_bytes = SampleModel().str();
  const std::string model = Digest(model_bytes);
  const std::string old_trace_bytes = "old trace\n";
  const std::string old_trace = Digest(old_trace_bytes);
  const std::string old_drawing_bytes = "0\r\nSECTION\r\n(an older drawing)\r\n";
  const std::string old_drawing = Digest(old_drawing_bytes);
  const std::string usage = "Usage QUELMOR file.MDL\r\n";
  const std::string no_input = "cannot open inputfile\r\n";
  const std::string no_output = "cannot open outputfile\r\n";
  auto write_model = [=](const std::string& name) {
    return [=](const ScratchDir& d) { d.Write(name, model_bytes); };
  };
  std::vector<FaultCase> cases = {
      {.name = "no argument",
       .prepare = [=](const ScratchDir& d) { d.Write("Dbg.txt", old_trace_bytes); },
       .status = 1,
       .console = usage,
       .filesAfter = {{"Dbg.txt", old_trace}}},
      {.name = "two arguments",
       .prepare = write_model("m.mdl"),
       .arguments = {"m.mdl", "m.mdl"},
       .status = 1,
       .console = usage,
       .filesAfter = {{"m.mdl", model}},
       .model = "m.mdl"},
      {.name = "missing model",
       .prepare = [](const ScratchDir&) {},
       .arguments = {"missing.mdl"},
       .status = 1,
       .console = no_input},
      {.name = "a model in a missing directory",
       .prepare = [](const ScratchDir&) {},
       .arguments = {"nowhere/m.mdl"},
       .status = 1,
       .console = no_input},
      {.name = "empty argument",
       .prepare = [](const ScratchDir&) {},
       .arguments = {""},
       .status = 1,
       .console = no_input},
      {.name = "a directory",
       .prepare = [](const ScratchDir& d) { fs::create_directory(d.path() / "models.mdl"); },
       .arguments = {"models.mdl"},
       .status = 1,
       .console = no_input,
       .filesAfter = {{"models.mdl", "<dir>"}}},
      {.name = "the drawing's name is a directory",
       .prepare =
           [=](const ScratchDir& d) {
             d.Write("m.mdl", model_bytes);
             fs::create_directory(d.path() / "m.dxf");
           },
       .arguments = {"m.mdl"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"m.mdl", model}, {"m.dxf", "<dir>"}},
       .model = "m.mdl"},
      {.name = "the drawing's name leads into a missing directory",
       .prepare =
           [=](const ScratchDir& d) {
             d.Write("m.mdl", model_bytes);
             fs::create_symlink("nowhere/m.dxf", d.path() / "m.dxf");
           },
       .arguments = {"m.mdl"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"m.mdl", model}, {"m.dxf", "-> nowhere/m.dxf"}},
       .model = "m.mdl"},
      // The trace log cannot be created: a drawing this run created is removed again, an
      // existing one keeps every byte.
      {.name = "the trace log's name is a directory",
       .prepare =
           [=](const ScratchDir& d) {
             d.Write("m.mdl", model_bytes);
             fs::create_directory(d.path() / "Dbg.txt");
           },
       .arguments = {"m.mdl"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"m.mdl", model}, {"Dbg.txt", "<dir>"}},
       .model = "m.mdl"},
      {.name = "the trace log's name is a directory, and the drawing exists",
       .prepare =
           [=](const ScratchDir& d) {
             d.Write("m.mdl", model_bytes);
             d.Write("m.dxf", old_drawing_bytes);
             fs::create_directory(d.path() / "Dbg.txt");
           },
       .arguments = {"m.mdl"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"m.mdl", model}, {"m.dxf", old_drawing}, {"Dbg.txt", "<dir>"}},
       .model = "m.mdl"},
      {.name = "the drawing's name is a link to a missing file, and the trace log fails",
       .prepare =
           [=](const ScratchDir& d) {
             d.Write("m.mdl", model_bytes);
             fs::create_symlink("made.dxf", d.path() / "m.dxf");
             fs::create_directory(d.path() / "Dbg.txt");
           },
       .arguments = {"m.mdl"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"m.mdl", model}, {"m.dxf", "-> made.dxf"}, {"Dbg.txt", "<dir>"}},
       .model = "m.mdl"},
      {.name = "the drawing's name is a link to an existing drawing, and the trace log fails",
       .prepare =
           [=](const ScratchDir& d) {
             d.Write("m.mdl", model_bytes);
             d.Write("kept.dxf", old_drawing_bytes);
             fs::create_symlink("kept.dxf", d.path() / "m.dxf");
             fs::create_directory(d.path() / "Dbg.txt");
           },
       .arguments = {"m.mdl"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"m.mdl", model},
                      {"m.dxf", "-> kept.dxf"},
                      {"kept.dxf", old_drawing},
                      {"Dbg.txt", "<dir>"}},
       .model = "m.mdl"},
      {.name = "the model would be its own drawing",
       .prepare = write_model("m.dxf"),
       .arguments = {"m.dxf"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"m.dxf", model}},
       .model = "m.dxf"},
      {.name = "the drawing's name links to the model",
       .prepare =
           [=](const ScratchDir& d) {
             d.Write("m.mdl", model_bytes);
             fs::create_symlink("m.mdl", d.path() / "m.dxf");
           },
       .arguments = {"m.mdl"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"m.mdl", model}, {"m.dxf", "-> m.mdl"}},
       .model = "m.mdl"},
      {.name = "the model would be its own trace log",
       .prepare = write_model("Dbg.txt"),
       .arguments = {"Dbg.txt"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"Dbg.txt", model}},
       .model = "Dbg.txt"},
      {.name = "the model would be its own trace log, and its drawing exists",
       .prepare =
           [=](const ScratchDir& d) {
             d.Write("Dbg.txt", model_bytes);
             d.Write("Dbg.dxf", old_drawing_bytes);
           },
       .arguments = {"Dbg.txt"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"Dbg.txt", model}, {"Dbg.dxf", old_drawing}},
       .model = "Dbg.txt"},
      {.name = "the trace log is a hard link to the model",
       .prepare =
           [=](const ScratchDir& d) {
             fs::create_directory(d.path() / "in");
             d.Write("in/m.mdl", model_bytes);
             fs::create_hard_link(d.path() / "in/m.mdl", d.path() / "Dbg.txt");
           },
       .arguments = {"in/m.mdl"},
       .status = 1,
       .console = no_output,
       .filesAfter = {{"in", "<dir>"}, {"in/m.mdl", model}, {"Dbg.txt", model}},
       .model = "in/m.mdl"},
  };

  // A current directory in which the trace log cannot be created, the model elsewhere, as a
  // user whom the directory's permissions bind (root's are not checked). Under wine as root the
  // cases are left out: wine's prefix belongs to root and will not start for anyone else.
  if (getuid() != 0 || (ConverterIsTheBuildsOwn() && UnprivilegedUserCanRunTheConverter())) {
    auto read_only_here = [=](bool drawing_exists) {
      return [=](const ScratchDir& d) {
        fs::permissions(d.path(), fs::perms::all, fs::perm_options::add);
        fs::create_directory(d.path() / "w");
        fs::permissions(d.path() / "w", fs::perms::all);
        d.Write("w/m.mdl", model_bytes);
        fs::permissions(d.path() / "w/m.mdl",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (drawing_exists) {
          d.Write("w/m.dxf", old_drawing_bytes);
          fs::permissions(d.path() / "w/m.dxf", fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::group_write |
                                                    fs::perms::others_read |
                                                    fs::perms::others_write);
        }
        fs::create_directory(d.path() / "ro");
        fs::permissions(d.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
      };
    };
    for (const bool drawing_exists : {false, true}) {
      FaultCase c{.name = std::string("a read-only current directory, ") +
                          (drawing_exists ? "the drawing exists" : "no drawing yet"),
                  .prepare = read_only_here(drawing_exists),
                  .arguments = {"../w/m.mdl"},
                  .runIn = "ro",
                  .options = {.asUnprivilegedUser = true},
                  .status = 1,
                  .console = no_output,
                  .filesAfter = {{"w", "<dir>"}, {"w/m.mdl", model}, {"ro", "<dir>"}},
                  .model = "w/m.mdl"};
      if (drawing_exists) c.filesAfter["w/m.dxf"] = old_drawing;
      cases.push_back(std::move(c));
    }
  }
  return cases;
}

// Outputs that fail after set-up (a full disk) and a console that goes away. A lost output
// ends the run with "cannot write outputfile" and status 1 instead of a false success; a lost
// console loses only console text.
std::vector<FaultCase> OutputFaultCases() {
  const ModelBuilder sample = SampleModel();
  const std::string model = Digest(sample.str());
  const Outputs out = ConvertInMemory(sample.bytes());
  const std::string cannot_write = "cannot write outputfile\r\n";
  auto with_link = [=](const std::string& name, const std::string& target) {
    return [=](const ScratchDir& d) {
      d.Write("m.mdl", sample.str());
      fs::create_symlink(target, d.path() / name);
    };
  };
  std::vector<FaultCase> cases;
  if (access("/dev/full", W_OK) == 0) {
    cases.push_back({.name = "the drawing on a full disk",
                     .prepare = with_link("m.dxf", "/dev/full"),
                     .arguments = {"m.mdl"},
                     .status = 1,
                     .console = out.console + cannot_write,
                     .filesAfter = {{"m.mdl", model},
                                    {"m.dxf", "-> /dev/full"},
                                    {"Dbg.txt", Digest(out.trace)}},
                     .model = "m.mdl"});
    cases.push_back(
        {.name = "the trace log on a full disk",
         .prepare = with_link("Dbg.txt", "/dev/full"),
         .arguments = {"m.mdl"},
         .status = 1,
         .console = out.console + cannot_write,
         .filesAfter = {{"m.mdl", model}, {"m.dxf", Digest(out.dxf)}, {"Dbg.txt", "-> /dev/full"}},
         .model = "m.mdl"});
  }
  // A disk that fills up part of the way through the drawing: what fitted stays, the run
  // reports the loss.
  const long room = 1000;
  cases.push_back({.name = "the drawing outgrows the room left on the disk",
                   .prepare = [=](const ScratchDir& d) { d.Write("m.mdl", sample.str()); },
                   .arguments = {"m.mdl"},
                   .options = {.fileSizeLimit = room},
                   .status = 1,
                   .console = out.console + cannot_write,
                   .filesAfter = {{"m.mdl", model},
                                  {"m.dxf", Digest(out.dxf.substr(0, room))},
                                  {"Dbg.txt", Digest(out.trace)}},
                   .model = "m.mdl"});

  // A close that reports a failure (the last of the data lost on its way to the disk), made
  // by a library preloaded into the build's own binary.
  for (const char* output : {"m.dxf", "Dbg.txt"}) {
    if (!ConverterIsTheBuildsOwn()) break;
    cases.push_back({.name = std::string("the close of ") + output + " fails",
                     .prepare = [=](const ScratchDir& d) { d.Write("m.mdl", sample.str()); },
                     .arguments = {"m.mdl"},
                     .options = {.failCloseOf = output},
                     .status = 1,
                     .console = out.console + cannot_write,
                     .filesAfter = {{"m.mdl", model},
                                    {"m.dxf", Digest(out.dxf)},
                                    {"Dbg.txt", Digest(out.trace)}},
                     .model = "m.mdl"});
  }

  // Lots of console lines (a stretch of bytes that start no record), for a reader to lose.
  ModelBuilder noisy;
  noisy.Bytes(std::vector<std::uint8_t>(300000, 0x01)).Bytes(sample.bytes());
  const Outputs noisy_out = ConvertInMemory(noisy.bytes());
  for (const auto& [name, options] :
       {std::pair{"standard output closed", RunOptions{.closeStdout = true}},
        std::pair{"the console's reader goes away", RunOptions{.readerStopsAfter = 10}}}) {
    cases.push_back({.name = name,
                     .prepare = [=](const ScratchDir& d) { d.Write("m.mdl", noisy.str()); },
                     .arguments = {"m.mdl"},
                     .options = options,
                     .status = 0,
                     .console = options.closeStdout ? "" : noisy_out.console,
                     .consoleMayBeCut = true,
                     .filesAfter = {{"m.mdl", Digest(noisy.str())},
                                    {"m.dxf", Digest(noisy_out.dxf)},
                                    {"Dbg.txt", Digest(noisy_out.trace)}},
                     .model = "m.mdl"});
  }
  return cases;
}

// Every record kind, cut at every length inside it by the file's end: the scan ends, status
// 0, and the outputs are the library's for those bytes and keep every invariant.
std::vector<FaultCase> CutModelCases() {
  const std::vector<ModelPoint> points = {
      {1, 2, 3}, {-4, 5, 6}, {7, -8, 9}, {10, 11, -12}, {3, 3, 3}};
  auto record = [&](const std::function<void(ModelBuilder&)>& add) {
    ModelBuilder head, whole;
    add(whole);
    return std::vector<std::uint8_t>(whole.bytes().begin() + static_cast<long>(head.bytes().size()),
                                     whole.bytes().end());
  };
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> records = {
      {"2a", record([](ModelBuilder& m) {
         m.FaceList2A({1, 2, 3, 4, 5});
       })},
      {"1a", record([&](ModelBuilder& m) {
         m.VertexList1A({points[0], points[1], points[2]});
       })},
      {"0d", record([](ModelBuilder& m) { m.Marker0D(0x00, 0x80); })},
      {"0f", record([](ModelBuilder& m) { m.MoveTo(2); })},
      {"10", record([](ModelBuilder& m) { m.LineTo(3); })},
      {"18", record([](ModelBuilder& m) { m.Skipped(0x18); })},
      {"22", record([](ModelBuilder& m) { m.Skipped(0x22); })},
      {"23", record([](ModelBuilder& m) { m.Skipped(0x23); })},
      {"24", record([](ModelBuilder& m) { m.ViewEffect24(0x52); })},
      {"25", record([](ModelBuilder& m) { m.Skipped(0x25); })},
      {"29", record([&](ModelBuilder& m) {
         m.VertexList29({points[0], points[1], points[2]});
       })},
      {"38", record([](ModelBuilder& m) { m.Skipped(0x38); })},
      {"39", record([](ModelBuilder& m) { m.ViewEffect39(0x5C).Bytes({0x29}); })},
      {"3e", record([](ModelBuilder& m) {
         m.Face3E({1, 2, 3, 4, 5});
       })},
      {"43", record([](ModelBuilder& m) { m.Skipped(0x43); })},
      {"46", record([](ModelBuilder& m) { m.Skipped(0x46); })},
      {"48", record([](ModelBuilder& m) { m.Skipped(0x48); })},
      {"50", record([](ModelBuilder& m) { m.Skipped(0x50); })},
      {"51", record([](ModelBuilder& m) { m.Skipped(0x51); })},
      {"52", record([](ModelBuilder& m) { m.Skipped(0x52); })},
      {"7a", record([](ModelBuilder& m) {
         m.FaceList7A({1, 2, 3, 4, 5});
       })},
  };
  std::vector<FaultCase> cases;
  for (const auto& [opcode, bytes] : records) {
    ModelBuilder whole;
    whole.VertexList29(points).MoveTo(1).Bytes(bytes);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      const std::vector<std::uint8_t> model(
          whole.bytes().begin(), whole.bytes().end() - static_cast<long>(bytes.size() - cut));
      const std::string model_text(model.begin(), model.end());
      const Outputs out = ConvertInMemory(model);
      cases.push_back({.name = "record " + opcode + " cut after " + std::to_string(cut) + " of " +
                               std::to_string(bytes.size()) + " bytes",
                       .prepare = [=](const ScratchDir& d) { d.Write("m.mdl", model_text); },
                       .arguments = {"m.mdl"},
                       .status = 0,
                       .console = out.console,
                       .filesAfter = {{"m.mdl", Digest(model_text)},
                                      {"m.dxf", Digest(out.dxf)},
                                      {"Dbg.txt", Digest(out.trace)}},
                       .model = "m.mdl",
                       .checkInvariantsOf = model});
    }
  }
  return cases;
}

TEST(EndToEnd, BadInputAndFaultsLeaveExactlyTheirFiles) {
  std::vector<FaultCase> cases = SetUpFailureCases();
  for (auto* more : {&OutputFaultCases, &CutModelCases}) {
    for (FaultCase& c : more()) cases.push_back(std::move(c));
  }
  for (const FaultCase& c : cases) {
    ScratchDir dir;
    c.prepare(dir);
    const std::optional<std::string> model_before =
        c.model.empty() ? std::nullopt : dir.Read(c.model);
    ASSERT_TRUE(c.model.empty() || model_before) << c.name;

    const RunResult run = RunConverter(dir.path() / c.runIn, c.arguments, c.options);
    EXPECT_TRUE(run.exited) << c.name;
    EXPECT_EQ(run.status, c.status) << c.name;
    if (c.consoleMayBeCut) {
      EXPECT_EQ(run.console, c.console.substr(0, run.console.size())) << c.name;
    } else {
      EXPECT_EQ(run.console, c.console) << c.name;
    }
    EXPECT_EQ(run.errors, "") << c.name;
    EXPECT_EQ(Listing(dir.path()), c.filesAfter) << c.name;
    if (!c.model.empty()) {
      EXPECT_EQ(Digest(dir.Read(c.model).value_or("(gone)")), Digest(*model_before))
          << c.name << ": the model file changed";
    }
    if (c.checkInvariantsOf) {
      EXPECT_EQ(CheckConversionInvariants(*c.checkInvariantsOf,
                                          {dir.Read("m.dxf").value_or(""),
                                           dir.Read("Dbg.txt").value_or(""), run.console}),
                "")
          << c.name;
    }
  }
}

}  // namespace
}  // namespace quelmor::test
