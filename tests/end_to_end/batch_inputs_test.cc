// Which models a batch run takes: the names of a --files-from list, every entry of a folder that
// ends in .mdl (each gets its line), a model named twice, and names near the system's limits.
// Run on the Linux build and, under wine, on both Windows builds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "binary_runner.h"
#include "console_lines.h"
#include "numbered_model.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// The models named by each line (the text before " -> " or ": "), the totals line left out.
std::vector<std::string> ModelsOfLines(const std::string& console) {
  std::vector<std::string> models;
  for (const std::string& line : ConsoleLines(console)) {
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
    expected.push_back(NativePath("set/in folder.mdl"));
    expected.push_back("missing.mdl");
    EXPECT_EQ(ModelsOfLines(run.console), expected) << run.console;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string drawing = names[i].substr(0, names[i].find('.')) + ".dxf";
      EXPECT_EQ(dir.Read(drawing), NumberedDrawing(static_cast<int>(i) + 1)) << drawing;
    }
    EXPECT_EQ(dir.Read("set/in folder.dxf"), NumberedDrawing(20));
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
  EXPECT_EQ(dir.Read(odd.substr(0, odd.find('.')) + ".dxf"), NumberedDrawing(1));
  EXPECT_EQ(dir.Read("b.dxf"), NumberedDrawing(2));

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

// A folder's entries whose names end in .mdl, in any case, each get a line, whatever they are:
// a model converts, a link to nothing or a pipe fails as a model that cannot be opened, with
// its cause; other names get none. With -r a path past the system's limit fails with that
// cause instead of being left out.
TEST(BatchInputs, EveryModelEntryOfAFolderGetsALine) {
  const ScratchDir dir;
  fs::create_directories(dir.path() / "set");
  dir.Write("set/a.mdl", NumberedModel(1).str());
  dir.Write("set/c.MDL", NumberedModel(2).str());
  dir.Write("set/notes.txt", "not a model");
  dir.Write("set/old.mdl.bak", "not a model");
  const bool posix = !ConverterIsForWindows();
  if (posix) {
    fs::create_symlink("nowhere.mdl", dir.path() / "set/b gone.mdl");
    fs::create_symlink("nowhere", dir.path() / "set/elsewhere");  // no model's name: no line
    ASSERT_EQ(mkfifo((dir.path() / "set/d pipe.mdl").c_str(), 0600), 0);
    fs::create_symlink("e.mdl", dir.path() / "set/e.mdl");  // a link to itself
  }
  const RunResult run = RunConverter(dir.path(), {"-b", "set"});
  std::vector<std::string> expected = {
      NativePath("set/a.mdl") + " -> " + NativePath("set/a.dxf") + ": ",
      NativePath("set/c.MDL") + " -> " + NativePath("set/c.dxf") + ": ",
  };
  if (posix) {
    expected.insert(expected.begin() + 1,
                    "set/b gone.mdl: cannot open inputfile: no such file or directory");
    expected.push_back("set/d pipe.mdl: cannot open inputfile: not a regular file");
    expected.push_back("set/e.mdl: cannot open inputfile: too many levels of symbolic links");
  }
  const std::vector<std::string> lines = ConsoleLines(run.console);
  ASSERT_EQ(lines.size(), expected.size() + 1) << run.console;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(expected[i])) << lines[i] << "\n" << expected[i];
  }
  EXPECT_EQ(run.status, posix ? 1 : 0) << run.console;
  EXPECT_EQ(dir.Read("set/a.dxf"), NumberedDrawing(1));
  EXPECT_EQ(dir.Read("set/c.dxf"), NumberedDrawing(2));
}

TEST(BatchInputs, APathPastTheSystemsLimitFailsWithThatCause) {
  if (ConverterIsForWindows()) GTEST_SKIP() << "the tree is made past the Linux limit";
  const ScratchDir dir;
  // Folders of 200 bytes each, made one inside the other from within, until the path from the
  // run's folder passes 4096 bytes; a model on the way, whose own path is within the limit.
  const std::string part(200, 'd');
  fs::path at = dir.path() / "deep";
  fs::create_directories(at);
  std::string relative = "deep";
  const fs::path before = fs::current_path();
  fs::current_path(at);
  while (relative.size() < 4300) {
    fs::create_directory(part);
    fs::current_path(part);
    relative += "/" + part;
    if (relative.size() > 3600 && relative.size() <= 3800) {
      std::ofstream(std::string(150, 'm') + ".mdl", std::ios::binary) << NumberedModel(1).str();
    }
  }
  fs::current_path(before);
  const RunResult run = RunConverter(dir.path(), {"-r", "deep"});
  EXPECT_EQ(run.status, 1) << run.console;
  std::size_t converted = 0;
  std::size_t too_long = 0;
  for (const std::string& line : ConsoleLines(run.console)) {
    converted += line.find(".mdl -> ") != std::string::npos;
    too_long += line.ends_with(": cannot open inputfile: file name too long");
  }
  EXPECT_EQ(converted, 1u) << run.console;
  EXPECT_EQ(too_long, 1u) << run.console;
  EXPECT_NE(run.console.find("2 models: 1 converted, 1 failed"), std::string::npos) << run.console;
}

// A model whose name is close to the 255 bytes a name may have converts in a batch as alone:
// the temporary files' names are short, whatever the model's.
TEST(BatchInputs, ModelsWithNamesNearTheLimitConvert) {
  const ScratchDir dir;
  std::vector<std::string> names;
  for (const std::size_t length : {236u, 245u, 251u}) {
    names.push_back(std::string(length - 4, 'n') + ".mdl");
  }
  std::string accented;  // 251 bytes of UTF-8 (fewer characters)
  for (int i = 0; i < 123; ++i) accented += "é";
  names.push_back(accented + "x.mdl");
  std::vector<std::string> arguments = {"-b"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    dir.Write(names[i], NumberedModel(static_cast<int>(i) + 1).str());
    arguments.push_back(names[i]);
  }
  for (const bool elsewhere : {false, true}) {
    std::vector<std::string> with = arguments;
    if (elsewhere) with.insert(with.end(), {"-o", "out"});
    const RunResult run = RunConverter(dir.path(), with);
    EXPECT_EQ(run.status, 0) << run.console << run.errors;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string drawing =
          (elsewhere ? "out/" : "") + names[i].substr(0, names[i].size() - 4) + ".dxf";
      EXPECT_EQ(dir.Read(drawing), NumberedDrawing(static_cast<int>(i) + 1)) << drawing.size();
    }
  }
}

// A model named twice, by one spelling or two, or found twice by -r over a folder and its
// sub-folder, is one model: converted once, at its first place, with a note, never refused as
// a clash with itself.
TEST(BatchInputs, AModelNamedTwiceIsConvertedOnceWithANote) {
  const ScratchDir dir;
  dir.Write("a.mdl", NumberedModel(1).str());
  fs::create_directories(dir.path() / "set/sub");
  dir.Write("set/b.mdl", NumberedModel(2).str());
  dir.Write("set/sub/c.mdl", NumberedModel(3).str());
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> models;  // the lines' models, in order
    std::string again;                // the note's spelling
    std::string drawing;              // one of the drawings, and its model
    int number;
  };
  std::vector<Case> cases = {
      {{"-b", "a.mdl", "a.mdl"}, {"a.mdl"}, "a.mdl", "a.dxf", 1},
      {{"-b", "a.mdl", NativePath("./a.mdl")}, {"a.mdl"}, NativePath("./a.mdl"), "a.dxf", 1},
      {{"-b", NativePath("set/../a.mdl"), "a.mdl"},
       {NativePath("set/../a.mdl")},
       "a.mdl",
       "a.dxf",
       1},
      {{"-r", "set", NativePath("set/sub")},
       {NativePath("set/b.mdl"), NativePath("set/sub/c.mdl")},
       NativePath("set/sub/c.mdl"),
       "set/sub/c.dxf",
       3},
      {{"-r", "-o", "out", "set", NativePath("set/sub")},
       {NativePath("set/b.mdl"), NativePath("set/sub/c.mdl")},
       NativePath("set/sub/c.mdl"),
       "out/sub/c.dxf",
       3},
  };
  if (ConverterIsForWindows()) {
    cases.push_back({{"-b", "a.mdl", "A.MDL"}, {"a.mdl"}, "A.MDL", "a.dxf", 1});
  } else {
    fs::create_directory_symlink("set", dir.path() / "linked");
    cases.push_back(
        {{"-b", "set/b.mdl", "linked/b.mdl"}, {"set/b.mdl"}, "linked/b.mdl", "set/b.dxf", 2});
  }
  for (const Case& c : cases) {
    const std::string named = c.arguments[1] + " " + c.arguments.back();
    fs::remove_all(dir.path() / "out");
    fs::remove(dir.path() / c.drawing);
    const RunResult run = RunConverter(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 0) << named << "\n" << run.console;
    const std::vector<std::string> lines = ConsoleLines(run.console);
    ASSERT_FALSE(lines.empty()) << named;
    EXPECT_TRUE(lines[0].starts_with("note: " + c.again + " ")) << named << "\n" << run.console;
    EXPECT_NE(lines[0].find("converted once"), std::string::npos) << run.console;
    std::vector<std::string> models = ModelsOfLines(run.console);
    models.erase(models.begin());  // the note
    EXPECT_EQ(models, c.models) << named << "\n" << run.console;
    EXPECT_EQ(dir.Read(c.drawing), NumberedDrawing(c.number)) << named;
  }
}

// A folder's models come sorted by name: on Linux by the bytes of the names, on Windows without
// regard to case, as Explorer lists them.
TEST(BatchInputs, AFoldersModelsAreSortedAsTheSystemSortsNames) {
  const ScratchDir dir;
  fs::create_directories(dir.path() / "set");
  for (const char* name : {"b.mdl", "A.mdl", "C.MDL", "a2.mdl", "_x.mdl"}) {
    dir.Write(std::string("set/") + name, NumberedModel(1).str());
  }
  const RunResult run = RunConverter(dir.path(), {"-b", "set"});
  std::vector<std::string> expected;
  if (ConverterIsForWindows()) {
    expected = {"A.mdl", "a2.mdl", "b.mdl", "C.MDL", "_x.mdl"};
  } else {
    expected = {"A.mdl", "C.MDL", "_x.mdl", "a2.mdl", "b.mdl"};
  }
  for (std::string& name : expected) name = NativePath("set/" + name);
  EXPECT_EQ(ModelsOfLines(run.console), expected) << run.console;
}

}  // namespace
}  // namespace quelmor::test
