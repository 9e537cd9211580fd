// The controls of a batch run over a large folder: --dry-run, --names, --skip-existing and
// --newer, --exclude. Run on the Linux build and, under wine, on both Windows builds.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "binary_runner.h"
#include "console_lines.h"
#include "file_tree.h"
#include "numbered_model.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// A file, its folders made first.
void Put(const ScratchDir& dir, const std::string& name, const std::string& bytes) {
  fs::create_directories((dir.path() / name).parent_path());
  dir.Write(name, bytes);
}

const char* const kHint = " (--names full names each by its whole file name)";

// The plan in full, every output and every refusal, and not one file or folder written: not
// the output folder, not the report, no temporary file, no stale one removed.
TEST(BatchControls, ADryRunPrintsThePlanAndWritesNothing) {
  const ScratchDir dir;
  Put(dir, "in/a.mdl", NumberedModel(1).str());
  Put(dir, "in/part.x.mdl", NumberedModel(2).str());
  Put(dir, "in/part.y.mdl", NumberedModel(3).str());
  Put(dir, "in/sub/b.mdl", NumberedModel(4).str());
  const std::map<std::string, std::string> before = FileTree(dir.path());
  const RunResult run =
      RunConverter(dir.path(), {"--dry-run", "-r", "-o", NativePath("out/new"), "--trace",
                                "--format", "dxf,obj", "--report", "r.json", "in", "missing.mdl"});
  EXPECT_EQ(run.status, 1) << run.console << run.errors;
  const std::string out = NativePath("out/new/");
  EXPECT_EQ(
      ConsoleLines(run.console),
      (std::vector<std::string>{
          NativePath("in/a.mdl") + " -> " + out + "a.dxf, " + out + "a.obj, " + out + "a.mtl, " +
              out + "a.Dbg.txt: would be converted",
          NativePath("in/part.x.mdl") + " -> " + out + "part.dxf, " + out + "part.obj: refused: " +
              out + "part.dxf is also an output of " + NativePath("in/part.y.mdl") + kHint,
          NativePath("in/part.y.mdl") + " -> " + out + "part.dxf, " + out + "part.obj: refused: " +
              out + "part.dxf is also an output of " + NativePath("in/part.x.mdl") + kHint,
          NativePath("in/sub/b.mdl") + " -> " + NativePath("out/new/sub/b.dxf") + ", " +
              NativePath("out/new/sub/b.obj") + ", " + NativePath("out/new/sub/b.mtl") + ", " +
              NativePath("out/new/sub/b.Dbg.txt") + ": would be converted",
          "missing.mdl: cannot open inputfile: no such file or directory",
          "dry run, nothing written: 5 models: 2 to convert, 1 failing, 2 refused, 0 "
          "skipped"}));
  EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "");

  // A plan without a fault: status 0, and still nothing written.
  const RunResult clean = RunConverter(dir.path(), {"--dry-run", NativePath("in/a.mdl")});
  EXPECT_EQ(clean.status, 0) << clean.console << clean.errors;
  EXPECT_EQ(ConsoleLines(clean.console),
            (std::vector<std::string>{
                NativePath("in/a.mdl") + " -> " + NativePath("in/a.dxf") + ": would be converted",
                "dry run, nothing written: 1 model: 1 to convert, 0 failing, 0 refused, 0 "
                "skipped"}));
  EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "");
}

// --names full: the whole file name without its .mdl, in any case, names every output kind,
// beside the model and under -o; "first" is the single run's rule; anything else is refused.
TEST(BatchControls, FullNamesKeepEveryDotOfTheFileName) {
  struct Case {
    const char* model;
    const char* stem;  // of the outputs, with --names full
  };
  const Case cases[] = {
      {"part.a.mdl", "part.a"}, {"part.b.MDL", "part.b"},   {".hidden.mdl", ".hidden"},
      {"v1.2.3.mdl", "v1.2.3"}, {"no suffix", "no suffix"},
  };
  const ScratchDir dir;
  std::vector<std::string> arguments = {"--names", "full", "--format", "dxf,stl"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Put(dir, cases[i].model, NumberedModel(static_cast<int>(i) + 1).str());
    arguments.emplace_back(cases[i].model);
  }
  const RunResult run = RunConverter(dir.path(), arguments);
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string stem = cases[i].stem;
    EXPECT_EQ(dir.Read(stem + ".dxf"), NumberedDrawing(static_cast<int>(i) + 1)) << stem;
    EXPECT_TRUE(fs::exists(dir.path() / (stem + ".stl"))) << stem;
  }

  Put(dir, "in/sub/part.c.mdl", NumberedModel(9).str());
  const RunResult below = RunConverter(dir.path(), {"--names=full", "-r", "-o", "out", "in"});
  EXPECT_EQ(below.status, 0) << below.console << below.errors;
  EXPECT_EQ(dir.Read("out/sub/part.c.dxf"), NumberedDrawing(9));

  const RunResult first = RunConverter(dir.path(), {"--names", "first", "part.a.mdl"});
  EXPECT_EQ(first.status, 0) << first.console << first.errors;
  EXPECT_EQ(dir.Read("part.dxf"), NumberedDrawing(1));

  for (const char* wrong : {"Full", "whole", "--names=first"}) {
    const RunResult refused = RunConverter(dir.path(), {"--names", wrong, "part.a.mdl"});
    EXPECT_EQ(refused.status, 2) << wrong;
    EXPECT_NE(refused.errors.find("--names needs full or first"), std::string::npos)
        << refused.errors;
  }
}

// --skip-existing skips a model whose outputs all exist; --newer only when each is newer than
// the model, to the second. A skipped model keeps its files, has its line (not under -q), is
// counted apart and in the report, and ends the run with status 0.
TEST(BatchControls, SkippingModelsWhoseOutputsAreThere) {
  using std::chrono::seconds;
  struct Case {
    const char* name;
    const char* option;
    bool traceThere;  // the trace log exists (the drawing always does)
    int outputAge;    // seconds after the model the outputs were written (may be < 0)
    bool skipped;
  };
  const Case cases[] = {
      {"all there", "--skip-existing", true, -100, true},
      {"one missing", "--skip-existing", false, 100, false},
      {"all newer", "--newer", true, 100, true},
      {"one older", "--newer", true, -100, false},
      {"same second", "--newer", true, 0, false},
      {"newer, one missing", "--newer", false, 100, false},
  };
  for (const Case& c : cases) {
    const ScratchDir dir;
    Put(dir, "m.mdl", NumberedModel(1).str());
    Put(dir, "m.dxf", "an older drawing");
    if (c.traceThere) Put(dir, "m.Dbg.txt", "an older trace");
    const auto model_time = fs::last_write_time(dir.path() / "m.mdl");
    fs::last_write_time(dir.path() / "m.dxf", model_time + seconds(c.outputAge));
    if (c.traceThere) {
      fs::last_write_time(dir.path() / "m.Dbg.txt", model_time + seconds(c.outputAge));
    }
    // One older output among newer ones: the drawing is new, the trace old.
    if (std::string(c.name) == "one older") {
      fs::last_write_time(dir.path() / "m.dxf", model_time + seconds(100));
    }
    const RunResult run =
        RunConverter(dir.path(), {c.option, "--trace", "--report", "r.json", "m.mdl"});
    EXPECT_EQ(run.status, 0) << c.name << run.console << run.errors;
    const std::string why = std::string(c.option) == "--newer"
                                ? "skipped: its outputs are newer than the model"
                                : "skipped: its outputs exist";
    const bool line_says = run.console.find("m.mdl -> m.dxf: " + why) != std::string::npos;
    EXPECT_EQ(line_says, c.skipped) << c.name << ": " << run.console;
    EXPECT_EQ(run.console.find("1 skipped") != std::string::npos, c.skipped) << run.console;
    EXPECT_EQ(dir.Read("m.dxf") == NumberedDrawing(1), !c.skipped) << c.name;
    const nlohmann::json report = nlohmann::json::parse(dir.Read("r.json").value_or("null"));
    EXPECT_EQ(report["models"][0]["status"], c.skipped ? "skipped" : "converted") << c.name;
    EXPECT_EQ(report["totals"]["skipped"], c.skipped ? 1 : 0) << c.name;
  }

  // Under -q a skipped model, being no failure, has no line.
  const ScratchDir dir;
  Put(dir, "m.mdl", NumberedModel(1).str());
  Put(dir, "m.dxf", "an older drawing");
  const RunResult quiet = RunConverter(dir.path(), {"-q", "--skip-existing", "m.mdl"});
  EXPECT_EQ(quiet.status, 0) << quiet.errors;
  EXPECT_EQ(quiet.console, "");
}

// --exclude: each pattern against the path below the folder named, * within a name, **/ over
// folders; an excluded folder takes all below it. A model named on the command line is never
// excluded; the number left out is noted.
TEST(BatchControls, ExcludedEntriesOfFoldersAreLeftOut) {
  const ScratchDir dir;
  Put(dir, "in/a.mdl", NumberedModel(1).str());
  Put(dir, "in/a.bak.mdl", NumberedModel(2).str());
  Put(dir, "in/sub/b.mdl", NumberedModel(3).str());
  Put(dir, "in/sub/c.bak.mdl", NumberedModel(4).str());
  Put(dir, "in/old/d.mdl", NumberedModel(5).str());
  Put(dir, "in/older/e.mdl", NumberedModel(6).str());
  const RunResult run = RunConverter(
      dir.path(),
      {"-r", "--exclude", "**/*.bak.mdl", "--exclude=old", "in", NativePath("in/old/d.mdl")});
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  std::vector<std::string> models;
  for (const std::string& line : ConsoleLines(run.console)) {
    if (line.find(" -> ") != std::string::npos) models.push_back(line.substr(0, line.find(" -> ")));
  }
  EXPECT_EQ(models,
            (std::vector<std::string>{NativePath("in/a.mdl"), NativePath("in/older/e.mdl"),
                                      NativePath("in/sub/b.mdl"), NativePath("in/old/d.mdl")}))
      << run.console;
  EXPECT_EQ(ConsoleLines(run.console).front(),
            "note: 3 entries of the folders left out by --exclude");
  // a.bak.mdl would have clashed with a.mdl over a.dxf, had it not been left out.
  EXPECT_EQ(dir.Read("in/a.dxf"), NumberedDrawing(1));
  EXPECT_EQ(dir.Read("in/sub/b.dxf"), NumberedDrawing(3));
  EXPECT_FALSE(fs::exists(dir.path() / "in" / "sub" / "c.dxf"));
}

}  // namespace
}  // namespace quelmor::test
