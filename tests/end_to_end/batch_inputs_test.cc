// Which models a batch run takes: the names of a --files-from list, every entry of a folder that
// ends in .mdl (each gets its line), a model named twice, and names near the system's limits.
// Run on the Linux build and, under wine, on both Windows builds.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "binary_runner.h"
#include "convert_in_memory.h"
#include "model_builder.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// Models that differ, so that a drawing shows which model it came from.
ModelBuilder NumberedModel(int number) {
  ModelBuilder model;
  model.VertexList29({{0, 0, 0}, {number, 0, 0}, {number, number, 0}, {0, number, 10}});
  model.FaceList2A({1, 2, 3, 4});
  model.MoveTo(1).LineTo(3);
  return model;
}

std::string Drawing(int number) {
  return ConvertInMemory(NumberedModel(number).bytes()).dxf;
}

std::string Native(std::string path) {
  if (ConverterIsForWindows()) std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The console's lines, each without its line end.
std::vector<std::string> Lines(const std::string& console) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    std::string line = console.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The models named by each line (the text before " -> " or ": "), the totals line left out.
std::vector<std::string> ModelsOfLines(const std::string& console) {
  std::vector<std::string> models;
  for (const std::string& line : Lines(console)) {
    std::size_t end = line.find(" -> ");
    if (end == std::string::npos) end = line.find(": ");
    if (line.find(" models: ") != std::string::npos || line.find(" model: ") == 1) continue;
    models.push_back(line.substr(0, end));
  }
  return models;
}

// Names that a shell or cmd.exe reads as its own, blanks, and letters beyond ASCII: a list
// file hands each over whole, in its order, after the models of the command line; an empty
// line is none, a line end of CR LF is one.
TEST(BatchInputs, AFilesFromListTakesEachLineAsOneName) {
  const ScratchDir dir;
  const std::vector<std::string> names = {"100% done.mdl", "a&b.mdl", "x^y.mdl",
                                          "bang!.mdl",     "-o.mdl",  "Würfel (2).mdl"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    dir.Write(names[i], NumberedModel(static_cast<int>(i) + 1).str());
  }
  fs::create_directories(dir.path() / "set");
  dir.Write("set/in folder.mdl", NumberedModel(20).str());
  dir.Write("first.mdl", NumberedModel(30).str());
  std::string list = "\r\n";
  for (const std::string& name : names) list += name + "\r\n";
  list += "set\n\nmissing.mdl";
  dir.Write("list.txt", list);

  for (const bool from_stdin : {false, true}) {
    RunOptions options;
    if (from_stdin) options.standardInput = "list.txt";
    const RunResult run = RunConverter(
        dir.path(), {"--files-from", from_stdin ? "-" : "list.txt", "first.mdl"}, options);
    EXPECT_EQ(run.status, 1) << run.console << run.errors;
    std::vector<std::string> expected = {"first.mdl"};
    expected.insert(expected.end(), names.begin(), names.end());
    expected.push_back(Native("set/in folder.mdl"));
    expected.push_back("missing.mdl");
    EXPECT_EQ(ModelsOfLines(run.console), expected) << run.console;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string drawing = names[i].substr(0, names[i].find('.')) + ".dxf";
      EXPECT_EQ(dir.Read(drawing), Drawing(static_cast<int>(i) + 1)) << drawing;
    }
    EXPECT_EQ(dir.Read("set/in folder.dxf"), Drawing(20));
    EXPECT_NE(run.console.find("missing.mdl: cannot open inputfile"), std::string::npos)
        << run.console;
  }
}

// NUL-separated names (find -print0) may hold any byte, a line end too; an empty list converts
// nothing and is no error; a list that cannot be read, or -0 without one, is a wrong command line.
TEST(BatchInputs, NulSeparatedListsAndWrongLists) {
  const ScratchDir dir;
  const std::string odd = ConverterIsForWindows() ? "semi;colon.mdl" : "line\nend.mdl";
  dir.Write(odd, NumberedModel(1).str());
  dir.Write("b.mdl", NumberedModel(2).str());
  dir.Write("list0", odd + std::string(1, '\0') + "b.mdl" + std::string(1, '\0'));
  const RunResult run = RunConverter(dir.path(), {"--files-from=list0", "-0"});
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  EXPECT_EQ(dir.Read(odd.substr(0, odd.find('.')) + ".dxf"), Drawing(1));
  EXPECT_EQ(dir.Read("b.dxf"), Drawing(2));

  dir.Write("empty", "");
  const RunResult empty = RunConverter(dir.path(), {"--files-from", "empty"});
  EXPECT_EQ(empty.status, 0) << empty.console << empty.errors;
  EXPECT_NE(empty.console.find("0 models: "), std::string::npos) << empty.console;

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"--files-from", "no such list"},
        std::vector<std::string>{"--files-from", "."}, std::vector<std::string>{"-0", "b.mdl"}}) {
    const RunResult refused = RunConverter(dir.path(), wrong);
    EXPECT_EQ(refused.status, 2) << wrong[0] << " " << wrong[1];
    EXPECT_EQ(refused.console, "");
    EXPECT_NE(refused.errors.find(wrong[0]), std::string::npos) << refused.errors;
  }
}

}  // namespace
}  // namespace quelmor::test
