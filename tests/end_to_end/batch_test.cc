// The batch mode through the real binary: what it writes where, byte for byte against single
// runs, what it refuses, what it prints, its report, and what an interrupted run leaves.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "binary_runner.h"
#include "convert_in_memory.h"
#include "file_tree.h"
#include "large_model.h"
#include "model_builder.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// Models that differ in what they hold, so that a file swapped for another shows.
ModelBuilder Model(int variant) {
  ModelBuilder model;
  model.Bytes({0x07, 0xAB});
  model.VertexList29({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {50, 50, 80}});
  for (int i = 0; i <= variant % 5; ++i) model.FaceList2A({1, 2, 3, 4});
  model.FaceList7A({5, 1, 2, 3, 4});
  model.ViewEffect24(0x6E);
  for (int i = 0; i < variant % 3; ++i) model.MoveTo(1).LineTo(5).LineTo(3);
  model.VertexList1A({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {5, 9, 5}});
  model.Face3E({1, 2, 3, 4, 0});
  for (int i = 0; i < variant % 4; ++i) model.Bytes({0x2A, 0x01});
  return model;
}

// The platform's line ends, in the texts of the batch mode.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + ConverterLineEnd();
  return text;
}

// The separator the converter joins paths with.
std::string Sep() {
  return ConverterIsForWindows() ? "\\" : "/";
}

// What a single run writes for the model: the drawing, Dbg.txt and standard output, from the
// real binary in a directory of its own.
Outputs SingleRun(const ModelBuilder& model) {
  ScratchDir dir;
  dir.Write("m.mdl", model.str());
  const RunResult run = RunConverter(dir.path(), {"m.mdl"});
  EXPECT_EQ(run.status, 0);
  return Outputs{*dir.Read("m.dxf"), *dir.Read("Dbg.txt"), run.console};
}

struct Counts {
  std::size_t faces = 0;
  std::size_t polylines = 0;
  std::size_t lines = 0;
  std::size_t unrecognised = 0;
};

// Counted from a single conversion's drawing and console text, independently of the
// converter's own counting.
Counts CountOf(const ModelBuilder& model) {
  const Outputs out = ConvertInMemory(model.bytes());
  Counts counts;
  for (std::size_t at = out.dxf.find("\r\n0\r\n"); at != std::string::npos;
       at = out.dxf.find("\r\n0\r\n", at + 1)) {
    const std::string_view rest = std::string_view(out.dxf).substr(at + 5);
    counts.faces += rest.starts_with("3DFACE\r\n");
    counts.polylines += rest.starts_with("POLYLINE\r\n");
    counts.lines += rest.starts_with("LINE\r\n");
  }
  counts.unrecognised = std::count(out.console.begin(), out.console.end(), ':');
  return counts;
}

std::string Text(const Counts& counts) {
  auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return count(counts.faces, "face", "faces") + ", " +
         count(counts.polylines, "polyline", "polylines") + ", " +
         count(counts.lines, "line", "lines") + ", " +
         count(counts.unrecognised, "unrecognised position", "unrecognised positions");
}

std::string CountsOf(const ModelBuilder& model) {
  return Text(CountOf(model));
}

// The last line: the models, what became of them, and the counts of the converted ones.
std::string TotalsLine(int converted, int failed, int refused, const std::vector<int>& variants) {
  Counts sum;
  for (int variant : variants) {
    const Counts counts = CountOf(Model(variant));
    sum.faces += counts.faces;
    sum.polylines += counts.polylines;
    sum.lines += counts.lines;
    sum.unrecognised += counts.unrecognised;
  }
  const int models = converted + failed + refused;
  return std::to_string(models) + (models == 1 ? " model: " : " models: ") +
         std::to_string(converted) + " converted, " + std::to_string(failed) + " failed, " +
         std::to_string(refused) + " refused; " + Text(sum);
}

// Folders with and without -r, the outputs beside the models or under -o (made when missing),
// the trace and listing only when asked: every output has the bytes of a single run's, and
// nothing else appears (no Dbg.txt, no temporary file).
TEST(Batch, WritesExactlyTheSingleRunsOutputsWhereAsked) {
  constexpr int kLarge = -1;  // LargeModel() in place of a variant
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::map<std::string, int> drawings;  // path -> variant of the model
    bool traceAndListing = false;
  };
  const std::vector<Case> cases = {
      {"a folder", {"--batch", "models"}, {{"models/a.dxf", 0}, {"models/ship.dxf", 1}}},
      {"a tree, beside the models",
       {"-r", "models"},
       {{"models/a.dxf", 0}, {"models/ship.dxf", 1}, {"models/sub/deep.dxf", 2}}},
      {"a tree into a missing folder",
       {"-r", "-o", "out/new", "models"},
       {{"out/new/a.dxf", 0}, {"out/new/ship.dxf", 1}, {"out/new/sub/deep.dxf", 2}}},
      {"models named, --output-dir=",
       {"--output-dir=out", "models/ship.hull.mdl", "models/sub/deep.MDL"},
       {{"out/ship.dxf", 1}, {"out/deep.dxf", 2}}},
      {"with trace and listing",
       {"-b", "--trace", "--listing", "-j2", "--", "models/ship.hull.mdl", "models/a.mdl"},
       {{"models/ship.dxf", 1}, {"models/a.dxf", 0}},
       true},
      {"a large model among small ones, with trace and listing",
       {"--trace", "--listing", "-o", "out", "models/a.mdl", "large/big.mdl", "models/sub"},
       {{"out/a.dxf", 0}, {"out/big.dxf", kLarge}, {"out/deep.dxf", 2}},
       true},
      {"a large model, the drawing alone", {"-o", "out", "large"}, {{"out/big.dxf", kLarge}}},
  };
  std::map<int, Outputs> single;
  for (int variant = 0; variant < 3; ++variant) single[variant] = SingleRun(Model(variant));
  const std::string large = LargeModel().str();
  single[kLarge] = SingleRun(LargeModel());
  for (const Case& c : cases) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "models" / "sub");
    dir.Write("models/a.mdl", Model(0).str());
    dir.Write("models/ship.hull.mdl", Model(1).str());
    dir.Write("models/sub/deep.MDL", Model(2).str());
    dir.Write("models/notes.txt", "not a model");
    fs::create_directories(dir.path() / "large");
    dir.Write("large/big.mdl", large);
    const std::map<std::string, std::string> before = FileTree(dir.path());
    const RunResult run = RunConverter(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.console << run.errors;
    EXPECT_EQ(run.errors, "") << c.name;

    std::map<std::string, std::string> expected = before;
    for (const auto& [drawing, variant] : c.drawings) {
      for (fs::path folder = fs::path(drawing).parent_path(); !folder.empty();
           folder = folder.parent_path()) {
        expected[folder.generic_string() + "/"] = "";
      }
      expected[drawing] = single[variant].dxf;
      if (c.traceAndListing) {
        const std::string name = drawing.substr(0, drawing.size() - 4);
        expected[name + ".Dbg.txt"] = single[variant].trace;
        expected[name + ".listing.txt"] = single[variant].console;
      }
    }
    EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), expected), "") << c.name;
  }
}

// A link to a folder is not followed, even with -r: no loop, and no model twice. A link to a
// model file is a model.
TEST(Batch, LinksToFoldersAreNotFollowed) {
  if (ConverterIsForWindows()) GTEST_SKIP() << "links are made here with POSIX calls";
  ScratchDir dir;
  fs::create_directories(dir.path() / "models" / "sub");
  fs::create_directories(dir.path() / "elsewhere");
  dir.Write("models/sub/a.mdl", Model(0).str());
  dir.Write("elsewhere/b.mdl", Model(1).str());
  fs::create_directory_symlink("..", dir.path() / "models" / "sub" / "up");
  fs::create_directory_symlink("../elsewhere", dir.path() / "models" / "there");
  fs::create_symlink("../elsewhere/b.mdl", dir.path() / "models" / "linked.mdl");
  const RunResult run = RunConverter(dir.path(), {"-r", "-q", "-o", "out", "models"});
  EXPECT_EQ(run.status, 0) << run.console;
  std::map<std::string, std::string> drawings;
  for (const auto& [name, bytes] : FileTree(dir.path() / "out")) drawings[name] = bytes;
  EXPECT_EQ(drawings, (std::map<std::string, std::string>{
                          {"linked.dxf", ConvertInMemory(Model(1).bytes()).dxf},
                          {"sub/", ""},
                          {"sub/a.dxf", ConvertInMemory(Model(0).bytes()).dxf}}));
}

// The lines: one per model in the order of the arguments, a folder's models sorted by name,
// then the totals; --quiet only the failures.
TEST(Batch, PrintsOneLinePerModelInArgumentOrderAndTheTotals) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "f");
  dir.Write("f/b.mdl", Model(1).str());
  dir.Write("f/a.mdl", Model(0).str());
  dir.Write("z.mdl", Model(2).str());
  const RunResult run = RunConverter(dir.path(), {"-b", "z.mdl", "f", "missing.mdl"}, {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, Lines({"z.mdl -> z.dxf: " + CountsOf(Model(2)),
                                NativePath("f/a.mdl -> f/a.dxf: ") + CountsOf(Model(0)),
                                NativePath("f/b.mdl -> f/b.dxf: ") + CountsOf(Model(1)),
                                "missing.mdl: cannot open inputfile: no such file or directory",
                                TotalsLine(3, 1, 0, {2, 0, 1})}));
  const RunResult quiet = RunConverter(dir.path(), {"-q", "z.mdl", "f", "missing.mdl"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.console,
            Lines({"missing.mdl: cannot open inputfile: no such file or directory"}));
  const RunResult all_good = RunConverter(dir.path(), {"--quiet", "f"});
  EXPECT_EQ(all_good.status, 0);
  EXPECT_EQ(all_good.console, "");
}

// What the plan refuses before any conversion: outputs that clash, an output on an input of
// the run (its own model included); the other models go on.
TEST(Batch, RefusesClashingOutputsAndOutputsOnInputsAndConvertsTheRest) {
  ScratchDir dir;
  dir.Write("part.a.mdl", Model(0).str());
  dir.Write("part.b.mdl", Model(1).str());
  dir.Write("good.mdl", Model(2).str());
  dir.Write("x.dxf", Model(0).str());  // a model whose drawing is itself
  dir.Write("y.mdl", Model(1).str());
  dir.Write("part.dxf", "an older drawing");
  const RunResult run = RunConverter(
      dir.path(), {"-b", "part.a.mdl", "good.mdl", "part.b.mdl", "x.dxf", "y.mdl", "-o", "."});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.console,
      Lines({"part.a.mdl -> ." + Sep() + "part.dxf: refused: ." + Sep() +
                 "part.dxf is also an output of part.b.mdl (--names full names each "
                 "by its whole file name)",
             "good.mdl -> ." + Sep() + "good.dxf: " + CountsOf(Model(2)),
             "part.b.mdl -> ." + Sep() + "part.dxf: refused: ." + Sep() +
                 "part.dxf is also an output of part.a.mdl (--names full names each "
                 "by its whole file name)",
             "x.dxf -> ." + Sep() + "x.dxf: refused: ." + Sep() +
                 "x.dxf would overwrite the model x.dxf",
             "y.mdl -> ." + Sep() + "y.dxf: " + CountsOf(Model(1)), TotalsLine(2, 0, 3, {2, 1})}));
  EXPECT_EQ(dir.Read("part.dxf"), "an older drawing");
  EXPECT_EQ(dir.Read("x.dxf"), Model(0).str());
  EXPECT_EQ(dir.Read("good.dxf"), ConvertInMemory(Model(2).bytes()).dxf);

  // An output on another model of the run: the drawing of "m.mdl" would be "m.dxf", which is
  // named as a model too.
  ScratchDir on_input;
  on_input.Write("m.mdl", Model(0).str());
  on_input.Write("m.dxf", Model(1).str());
  const RunResult refused = RunConverter(on_input.path(), {"-b", "m.dxf", "m.mdl"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.console,
            Lines({"m.dxf -> m.dxf: refused: m.dxf would overwrite the model m.dxf",
                   "m.mdl -> m.dxf: refused: m.dxf would overwrite the model m.dxf",
                   TotalsLine(0, 0, 2, {})}));
  EXPECT_EQ(on_input.Read("m.dxf"), Model(1).str());
}

// Outputs that cannot be created, or whose writing fails, leave no file: not the drawing, not
// a temporary one; an existing drawing keeps every byte.
TEST(Batch, FailedOutputsLeaveNothingBehindAndExistingDrawingsWhole) {
  ScratchDir dir;
  dir.Write("a.mdl", Model(0).str());
  dir.Write("b.mdl", Model(1).str());
  std::map<std::string, std::string> before;
  // A sub-folder that cannot be made under the output folder (a file in its place; root
  // writes anywhere else): its models fail, naming it, and nothing is written. (An output
  // folder that cannot be made at all is a wrong command line: batch_command_line_test.cc.)
  fs::create_directories(dir.path() / "in" / "sub");
  dir.Write("in/sub/a.mdl", Model(0).str());
  dir.Write("in/sub/b.mdl", Model(1).str());
  fs::create_directory(dir.path() / "out");
  dir.Write("out/sub", "in the way");
  before = FileTree(dir.path());
  const RunResult unmakeable = RunConverter(dir.path(), {"-q", "-r", "-o", "out", "in"});
  EXPECT_EQ(unmakeable.status, 1);
  const std::vector<std::string> unmakeable_lines = {
      NativePath("in/sub/a.mdl -> out/sub/a.dxf: cannot open outputfile: "),
      NativePath("in/sub/b.mdl -> out/sub/b.dxf: cannot open outputfile: ")};
  std::istringstream printed(unmakeable.console);
  for (const std::string& start : unmakeable_lines) {
    std::string line;
    ASSERT_TRUE(std::getline(printed, line)) << unmakeable.console;
    EXPECT_TRUE(line.starts_with(start)) << line;
    EXPECT_TRUE(
        line.ends_with(": " + NativePath("out/sub/") + (ConverterIsForWindows() ? "\r" : "")))
        << line;
  }
  EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "");
  fs::remove_all(dir.path() / "in");
  fs::remove_all(dir.path() / "out");
  before = FileTree(dir.path());

  // A folder where an output would go, the drawing's, the trace's or the listing's: none of the
  // model's outputs is written, and the line names the output that cannot be made.
  ScratchDir taken;
  taken.Write("a.mdl", Model(0).str());
  taken.Write("b.mdl", Model(1).str());
  fs::create_directory(taken.path() / "a.dxf");
  fs::create_directory(taken.path() / "b.Dbg.txt");
  taken.Write("c.mdl", Model(2).str());
  fs::create_directory(taken.path() / "c.listing.txt");
  const std::map<std::string, std::string> taken_before = FileTree(taken.path());
  const RunResult in_the_way =
      RunConverter(taken.path(), {"--trace", "--listing", "a.mdl", "b.mdl", "c.mdl"});
  EXPECT_EQ(in_the_way.status, 1);
  EXPECT_EQ(in_the_way.console,
            Lines({"a.mdl -> a.dxf: cannot open outputfile: is a folder: a.dxf",
                   "b.mdl -> b.dxf: cannot open outputfile: is a folder: b.Dbg.txt",
                   "c.mdl -> c.dxf: cannot open outputfile: is a folder: c.listing.txt",
                   TotalsLine(0, 3, 0, {})}));
  EXPECT_EQ(FileTreeDifferences(FileTree(taken.path()), taken_before), "");

  if (!ConverterIsTheBuildsOwn()) return;  // the file size limit binds the native binary only
  // A disk that fills up: the drawing of a is written in full, then b's writing fails.
  dir.Write("b.dxf", "an older drawing");
  before = FileTree(dir.path());
  const Outputs a = ConvertInMemory(Model(0).bytes());
  const RunResult full = RunConverter(dir.path(), {"-j", "1", "a.mdl", "b.mdl", "-q"},
                                      {.fileSizeLimit = static_cast<long>(a.dxf.size())});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.console,
            Lines({"b.mdl -> b.dxf: cannot write outputfile: file too large: b.dxf"}));
  before["a.dxf"] = a.dxf;
  EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "");
  // The totals count the entities of the drawings put in place, not those of b's lost one.
  const RunResult totals = RunConverter(dir.path(), {"-j", "1", "a.mdl", "b.mdl"},
                                        {.fileSizeLimit = static_cast<long>(a.dxf.size())});
  EXPECT_EQ(totals.console, Lines({"a.mdl -> a.dxf: " + CountsOf(Model(0)),
                                   "b.mdl -> b.dxf: cannot write outputfile: file too large: b.dxf",
                                   TotalsLine(1, 1, 0, {0})}));
  EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "");
  // The same for a large model, whose drawing a thread of its own writes: the failure is seen
  // after the conversion has gone on, and the older drawing stays.
  ScratchDir large;
  large.Write("big.mdl", LargeModel().str());
  large.Write("big.dxf", "an older drawing");
  const std::map<std::string, std::string> large_before = FileTree(large.path());
  const RunResult large_full =
      RunConverter(large.path(), {"-q", "big.mdl"}, {.fileSizeLimit = 1L << 20});
  EXPECT_EQ(large_full.status, 1);
  EXPECT_EQ(large_full.console,
            Lines({"big.mdl -> big.dxf: cannot write outputfile: file too large: big.dxf"}));
  EXPECT_EQ(FileTreeDifferences(FileTree(large.path()), large_before), "");
}

// A read-only output folder, for a user whom its permissions bind (as root: the user nobody).
TEST(Batch, AReadOnlyOutputFolderGetsNoFile) {
  if (!ConverterIsTheBuildsOwn() || (getuid() == 0 && !NobodyCanRunTheConverter())) {
    GTEST_SKIP() << "needs a user whom file permissions bind";
  }
  ScratchDir dir;
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  dir.Write("a.mdl", Model(0).str());
  fs::permissions(dir.path() / "a.mdl",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_directory(dir.path() / "out");
  dir.Write("out/a.dxf", "an older drawing");
  fs::permissions(dir.path() / "out", fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  const std::map<std::string, std::string> before = FileTree(dir.path());
  const RunResult run =
      RunConverter(dir.path(), {"-q", "-o", "out", "a.mdl"}, {.asUnprivilegedUser = true});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console,
            Lines({"a.mdl -> out/a.dxf: cannot open outputfile: permission denied: out/a.dxf"}));
  EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "");

  // A read-only drawing in a folder that may be written: kept, as the single run cannot open
  // it either, and none of the model's outputs is begun.
  ScratchDir kept;
  fs::permissions(kept.path(), fs::perms::all, fs::perm_options::add);
  kept.Write("a.mdl", Model(0).str());
  kept.Write("a.dxf", "a protected drawing");
  fs::permissions(kept.path() / "a.dxf",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::map<std::string, std::string> kept_before = FileTree(kept.path());
  const RunResult protected_run =
      RunConverter(kept.path(), {"-q", "--trace", "a.mdl"}, {.asUnprivilegedUser = true});
  EXPECT_EQ(protected_run.status, 1);
  EXPECT_EQ(protected_run.console,
            Lines({"a.mdl -> a.dxf: cannot open outputfile: permission denied: a.dxf"}));
  EXPECT_EQ(FileTreeDifferences(FileTree(kept.path()), kept_before), "");
}

// A drawing replaced by a new one keeps the permissions it had, as the single run, which
// writes into it, keeps them.
TEST(Batch, AReplacedDrawingKeepsItsPermissions) {
  if (ConverterIsForWindows()) GTEST_SKIP() << "permissions are set here with POSIX calls";
  ScratchDir dir;
  dir.Write("a.mdl", Model(0).str());
  dir.Write("a.dxf", "an older drawing");
  const fs::perms chosen = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(dir.path() / "a.dxf", chosen);
  ASSERT_EQ(RunConverter(dir.path(), {"-b", "a.mdl"}).status, 0);
  EXPECT_EQ(dir.Read("a.dxf"), ConvertInMemory(Model(0).bytes()).dxf);
  EXPECT_EQ(fs::status(dir.path() / "a.dxf").permissions(), chosen);
}

// A link as an output's name is written through, as the single run writes through it.
TEST(Batch, ADrawingNamedByALinkIsWrittenThroughIt) {
  if (ConverterIsForWindows()) GTEST_SKIP() << "on Windows a link as an output's name is replaced";
  ScratchDir dir;
  dir.Write("m.mdl", Model(0).str());
  fs::create_directories(dir.path() / "real");
  fs::create_symlink("real/made.dxf", dir.path() / "m.dxf");
  ASSERT_EQ(RunConverter(dir.path(), {"-b", "m.mdl"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "m.dxf"));
  EXPECT_EQ(
      FileTree(dir.path() / "real"),
      (std::map<std::string, std::string>{{"made.dxf", ConvertInMemory(Model(0).bytes()).dxf}}));
}

// Two outputs that are one file through a link to their folder clash as plainly named ones do,
// also before either exists.
TEST(Batch, OutputsThatMeetThroughALinkedFolderAreRefused) {
  if (ConverterIsForWindows()) GTEST_SKIP() << "links are made here with POSIX calls";
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  dir.Write("in/part.a.mdl", Model(0).str());
  dir.Write("in/part.b.mdl", Model(1).str());
  fs::create_directory_symlink("in", dir.path() / "linked");
  const RunResult run = RunConverter(dir.path(), {"-b", "in/part.a.mdl", "linked/part.b.mdl"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console,
            Lines({"in/part.a.mdl -> in/part.dxf: refused: in/part.dxf is also an output of "
                   "linked/part.b.mdl (--names full names each by its whole file name)",
                   "linked/part.b.mdl -> linked/part.dxf: refused: linked/part.dxf is also an "
                   "output of in/part.a.mdl (--names full names each by its whole file name)",
                   TotalsLine(0, 0, 2, {})}));
  EXPECT_FALSE(fs::exists(dir.path() / "in" / "part.dxf"));
}

// --report: JSON with every model's path, status, message, outputs and their sizes, the
// entity counts by kind and by layer, the unrecognised positions; read back by a JSON parser.
TEST(Batch, TheReportTellsWhatEachModelBecame) {
  ScratchDir dir;
  dir.Write("a.mdl", Model(4).str());
  dir.Write("part.x.mdl", Model(1).str());
  dir.Write("part.y.mdl", Model(2).str());
  const RunResult run = RunConverter(dir.path(), {"--report", "r.json", "--trace", "a.mdl",
                                                  "gone.mdl", "part.x.mdl", "part.y.mdl"});
  EXPECT_EQ(run.status, 1);
  const auto text = dir.Read("r.json");
  ASSERT_TRUE(text.has_value());
  const nlohmann::json report = nlohmann::json::parse(*text);
  EXPECT_EQ(report["quelmor"], QUELMOR_VERSION);
  ASSERT_EQ(report["models"].size(), 4u);
  const nlohmann::json& a = report["models"][0];
  EXPECT_EQ(a["path"], "a.mdl");
  EXPECT_EQ(a["status"], "converted");
  EXPECT_EQ(a["message"], "");
  const Outputs expected = ConvertInMemory(Model(4).bytes());
  EXPECT_EQ(a["outputs"],
            (nlohmann::json::array(
                {{{"kind", "drawing"}, {"path", "a.dxf"}, {"bytes", expected.dxf.size()}},
                 {{"kind", "trace"}, {"path", "a.Dbg.txt"}, {"bytes", expected.trace.size()}}})));
  // Counted from the drawing's text: each entity's kind and the layer (group 8) after it.
  std::map<std::string, std::map<std::string, int>> by_layer;
  std::map<std::string, int> by_kind = {{"faces", 0}, {"polylines", 0}, {"lines", 0}};
  const std::map<std::string, std::string> kinds = {
      {"3DFACE", "faces"}, {"POLYLINE", "polylines"}, {"LINE", "lines"}};
  std::istringstream lines(expected.dxf);
  std::string code, value, kind;
  while (std::getline(lines, code) && std::getline(lines, value)) {
    code.pop_back();
    value.pop_back();
    if (code == "0") kind = kinds.contains(value) ? kinds.at(value) : "";
    if (code == "8" && !kind.empty()) {
      ++by_kind[kind];
      by_layer[value].emplace("faces", 0);
      by_layer[value].emplace("polylines", 0);
      by_layer[value].emplace("lines", 0);
      ++by_layer[value][kind];
      kind.clear();
    }
  }
  EXPECT_EQ(a["entities"], nlohmann::json(by_kind));
  EXPECT_EQ(a["layers"], nlohmann::json(by_layer));
  EXPECT_EQ(a["unrecognisedPositions"],
            std::count(expected.console.begin(), expected.console.end(), ':'));
  EXPECT_TRUE(a["seconds"].is_number());

  EXPECT_EQ(report["models"][1]["status"], "failed");
  EXPECT_EQ(report["models"][1]["message"], "cannot open inputfile: no such file or directory");
  EXPECT_EQ(report["models"][1]["outputs"], nlohmann::json::array());
  EXPECT_EQ(report["models"][2]["status"], "refused");
  EXPECT_EQ(report["models"][2]["message"],
            "refused: part.dxf is also an output of part.y.mdl (--names full names "
            "each by its whole file name)");
  EXPECT_EQ(report["totals"]["converted"], 1);
  EXPECT_EQ(report["totals"]["failed"], 1);
  EXPECT_EQ(report["totals"]["refused"], 2);
  EXPECT_EQ(report["totals"]["entities"], nlohmann::json(by_kind));
  EXPECT_EQ(report["totals"]["unrecognisedPositions"], a["unrecognisedPositions"]);

  // On standard output, the report alone; the lines go to standard error.
  const RunResult to_stdout = RunConverter(dir.path(), {"--report", "-", "a.mdl"});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_EQ(nlohmann::json::parse(to_stdout.console)["models"][0]["entities"],
            nlohmann::json(by_kind));
  EXPECT_EQ(to_stdout.errors.substr(0, 14), "a.mdl -> a.dxf");
}

// What is printed does not depend on the number of jobs.
TEST(Batch, TheNumberOfJobsChangesNothingPrintedOrWritten) {
  ScratchDir one;
  ScratchDir eight;
  for (const ScratchDir* dir : {&one, &eight}) {
    fs::create_directories(dir->path() / "m");
    for (int i = 0; i < 40; ++i) {
      ModelBuilder model = Model(i);
      model.Zeros(static_cast<std::size_t>((i * 7919) % 20000));  // sizes that vary
      dir->Write("m/model" + std::to_string(i) + ".mdl", model.str());
    }
  }
  const RunResult sequential = RunConverter(one.path(), {"-j", "1", "--listing", "m"});
  const RunResult parallel = RunConverter(eight.path(), {"--jobs=8", "--listing", "m"});
  EXPECT_EQ(sequential.status, 0);
  EXPECT_EQ(parallel.status, 0);
  EXPECT_EQ(sequential.console, parallel.console);
  EXPECT_EQ(FileTreeDifferences(FileTree(one.path()), FileTree(eight.path())), "");
}

// A wrong command line: status 2, one line on standard error naming the option and pointing to
// --help, nothing written. Without an option, two arguments still give the usage message.
TEST(Batch, AWrongCommandLineIsRefusedWithStatusTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--batch", "--frobnicate", "a.mdl"}, "--frobnicate"},
      {{"-b", "a.mdl", "-o"}, "--output-dir"},
      {{"-j", "0", "a.mdl"}, "--jobs"},
      {{"--jobs=many", "a.mdl"}, "--jobs"},
      {{"--report"}, "--report"},
      {{"-b"}, "MODEL"},
      {{"--report", "a.mdl", "a.mdl"}, "--report a.mdl"},
  };
  for (const auto& [arguments, named] : cases) {
    ScratchDir dir;
    dir.Write("a.mdl", Model(0).str());
    const RunResult run = RunConverter(dir.path(), arguments);
    EXPECT_EQ(run.status, 2) << arguments[1];
    EXPECT_EQ(run.console, "") << arguments[1];
    EXPECT_NE(run.errors.find(named), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("--help"), std::string::npos) << run.errors;
    EXPECT_TRUE(run.errors.ends_with(ConverterLineEnd())) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(FileTree(dir.path()).size(), 1u) << arguments[1];
  }
  ScratchDir dir;
  dir.Write("a.mdl", Model(0).str());
  const RunResult usage = RunConverter(dir.path(), {"a.mdl", "a.mdl"});
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.console, "Usage QUELMOR file.MDL\r\n");
  // A lone argument that looks like an option and names nothing is the single run's, with a
  // hint: BatchCommandLine.AMisspeltOptionKeepsTheUsageMessageAndNamesTheNearestOption.
}

// Ctrl+C (or SIGTERM, a hang-up, Ctrl+\, or any other signal that ends a process) in the middle
// of a large model: the models before it stay whole, its older drawing keeps every byte, and no
// temporary file is left.
TEST(Batch, AnInterruptedRunLeavesFinishedOutputsWholeAndNoPartialFile) {
  if (!ConverterIsTheBuildsOwn()) GTEST_SKIP() << "signals are sent to the native binary only";
  for (const int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN + 1}) {
    ScratchDir dir;
    dir.Write("a.mdl", Model(0).str());
    dir.Write("b.mdl", Model(1).str());
    // A large model: records, then two gigabytes of zeros that the file system keeps sparse;
    // it converts for far longer than the test takes to see its temporary drawing.
    dir.Write("c.mdl", Model(2).str());
    fs::resize_file(dir.path() / "c.mdl", std::uintmax_t{2} << 30);
    dir.Write("c.dxf", "an older drawing");

    const std::string binary = ConverterPath();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setsid();
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      // No core file in the folder from the signals that dump one (SIGQUIT, SIGXCPU).
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      execl(binary.c_str(), binary.c_str(), "-j", "1", "--trace", "a.mdl", "b.mdl", "c.mdl",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The event: b's last output is in place and a temporary file exists, which with one job
    // is the large model's.
    bool seen = false;
    while (!seen) {
      // In this order: a temporary file seen after b's last output was in place is not b's.
      if (fs::exists(dir.path() / "b.Dbg.txt")) {
        for (const auto& entry : fs::directory_iterator(dir.path())) {
          if (entry.path().filename().string().starts_with(".quelmor-")) seen = true;
        }
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "ended before it was interrupted";
      if (!seen) std::this_thread::yield();
    }
    ASSERT_EQ(kill(child, signal_number), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        << "signal " << signal_number << ": status " << status;

    std::map<std::string, std::string> expected = {{"c.dxf", "an older drawing"}};
    for (const auto& [name, variant] : std::map<std::string, int>{{"a", 0}, {"b", 1}}) {
      const Outputs out = ConvertInMemory(Model(variant).bytes());
      expected[name + ".mdl"] = Model(variant).str();
      expected[name + ".dxf"] = out.dxf;
      expected[name + ".Dbg.txt"] = out.trace;
    }
    std::map<std::string, std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "c.mdl") left[name] = *dir.Read(name);
    }
    EXPECT_EQ(left, expected) << "signal " << signal_number;
  }
}

// Starts the converter with `arguments` in `dir`, standard error on a new pseudo-terminal (its
// controlling terminal), standard output to /dev/null; returns the terminal's master side.
pid_t StartWithStderrOnTerminal(const ScratchDir& dir, const std::vector<std::string>& arguments,
                                int* master) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) return -1;
  const std::string slave_name = ptsname(*master);
  const std::string binary = ConverterPath();
  std::vector<std::string> storage = {binary};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  setsid();
  const int tty = open(slave_name.c_str(), O_RDWR);
  if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  dup2(tty, 2);
  close(*master);
  if (chdir(dir.path().c_str()) != 0) _exit(127);
  setenv("QUELMOR_NO_WAIT", "1", 1);
  execv(binary.c_str(), argv.data());
  _exit(127);
}

// What arrives on the master side until the child has ended and the terminal is drained, or,
// with `until`, until that text has arrived.
std::string ReadTerminalText(int master, const std::string& until = "") {
  std::string text;
  for (;;) {
    if (!until.empty() && text.find(until) != std::string::npos) return text;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, -1) != 1) return text;
    char chunk[4096];
    const ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) return text;  // the terminal's last holder closed it (EIO)
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// With standard error on a terminal: the progress line is drawn while models remain, and at
// the end nothing of it is left on the screen.
TEST(Batch, OnATerminalTheProgressLineIsShownAndClearedAtTheEnd) {
  if (!ConverterIsTheBuildsOwn()) GTEST_SKIP() << "the terminal is driven for the native binary";
  {
    // While a large model converts, after a small one: the line shows what is done, the bytes
    // read of the large model too (the small one's are below 0.1 MiB).
    ScratchDir dir;
    dir.Write("a.mdl", Model(0).str());
    dir.Write("c.mdl", Model(2).str());
    fs::resize_file(dir.path() / "c.mdl", std::uintmax_t{2} << 30);
    int master = -1;
    const pid_t child = StartWithStderrOnTerminal(dir, {"-j", "1", "a.mdl", "c.mdl"}, &master);
    ASSERT_GT(child, 0);
    std::string shown;
    double read_mib = 0;
    // Each draw until one shows bytes of c read; c takes seconds, the draws come each 250 ms.
    while (read_mib == 0) {
      const std::string more = ReadTerminalText(master, " MiB");
      if (more.empty()) break;
      shown += more;
      const std::size_t at = shown.rfind("\r1/2 models, ");
      if (at != std::string::npos) read_mib = std::atof(shown.c_str() + at + 14);
    }
    EXPECT_GT(read_mib, 0) << shown;
    EXPECT_NE(shown.find("/2048.0 MiB"), std::string::npos) << shown;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    close(master);
  }
  // Run to its end: whatever was drawn is blanked out again, and the line ends at its start.
  ScratchDir dir;
  for (int i = 0; i < 20; ++i) dir.Write(std::to_string(i) + ".mdl", Model(i).str());
  int master = -1;
  const pid_t child = StartWithStderrOnTerminal(dir, {"-j", "2", "."}, &master);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string shown = ReadTerminalText(master);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // What the screen's line holds at the end: each CR starts it again, blanks wipe it.
  std::string line;
  std::size_t column = 0;
  for (char c : shown) {
    if (c == '\r') {
      column = 0;
      continue;
    }
    if (column < line.size()) {
      line[column] = c;
    } else {
      line.push_back(c);
    }
    ++column;
  }
  EXPECT_EQ(line.find_first_not_of(' '), std::string::npos) << "left on the screen: " << line;
  EXPECT_EQ(column, 0u);
  EXPECT_EQ(shown.find('\n'), std::string::npos) << "the progress line is one line";
}

}  // namespace
}  // namespace quelmor::test
