// The batch run's MODEL and FOLDER arguments as the Windows command line hands them over: names
// with blanks and beyond ASCII, and on Windows the wildcards that the program expands itself.
// Run on the Linux build and, under wine, on both Windows builds.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "binary_runner.h"
#include "console_lines.h"
#include "numbered_model.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// The index of the first line that holds `text`, or -1.
int LineWith(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
  }
  return -1;
}

TEST(BatchArguments, NamesWithBlanksAndBeyondAsciiAreConvertedWhole) {
  const ScratchDir dir;
  fs::create_directories(dir.path() / "My Models");
  fs::create_directories(dir.path() / "modèles" / "ёлка");
  dir.Write("My Models/würfel modèle.mdl", NumberedModel(1).str());
  dir.Write("modèles/Σφαίρα.mdl", NumberedModel(2).str());
  dir.Write("modèles/ёлка/куб.mdl", NumberedModel(3).str());
  const RunResult run = RunConverter(dir.path(), {"--batch", "-r", "-o", "out dir/résultats",
                                                  "My Models/würfel modèle.mdl", "modèles"});
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  EXPECT_EQ(dir.Read("out dir/résultats/würfel modèle.dxf"), NumberedDrawing(1));
  EXPECT_EQ(dir.Read("out dir/résultats/Σφαίρα.dxf"), NumberedDrawing(2));
  EXPECT_EQ(dir.Read("out dir/résultats/ёлка/куб.dxf"), NumberedDrawing(3));
  // Each model's line names it as it was given or found.
  const std::vector<std::string> lines = ConsoleLines(run.console);
  EXPECT_NE(LineWith(lines, "würfel modèle.mdl"), -1) << run.console;
  EXPECT_NE(LineWith(lines, "Σφαίρα.mdl"), -1) << run.console;
  EXPECT_NE(LineWith(lines, "куб.mdl"), -1) << run.console;
}

TEST(BatchArguments, WindowsExpandsWildcardsInTheLastPartIgnoringCase) {
  if (!ConverterIsForWindows()) GTEST_SKIP() << "a POSIX shell expands wildcards itself";
  const ScratchDir dir;
  dir.Write("a.mdl", NumberedModel(1).str());
  dir.Write("B.MDL", NumberedModel(2).str());
  dir.Write("notes.txt", NumberedModel(3).str());
  dir.Write("older.mdlx", NumberedModel(4).str());  // its 8.3 alias would end in .MDL
  fs::create_directories(dir.path() / "Set Two");
  dir.Write("Set Two/Würfel 1.mdl", NumberedModel(5).str());
  dir.Write("Set Two/Würfel 22.mdl", NumberedModel(6).str());
  dir.Write("Set Two/würfel 3.mdl", NumberedModel(7).str());
  const RunResult run = RunConverter(
      dir.path(), {"--batch", "*.mdl", R"(Set Two\WÜRFEL ?.MDL)", "none*.mdl", R"(no folder\*)"});

  // What the patterns matched is converted; what matched nothing fails as a missing model.
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_EQ(dir.Read("a.dxf"), NumberedDrawing(1));
  EXPECT_EQ(dir.Read("B.dxf"), NumberedDrawing(2));
  EXPECT_FALSE(dir.Exists("notes.dxf"));
  EXPECT_FALSE(dir.Exists("older.dxf"));
  EXPECT_EQ(dir.Read("Set Two/Würfel 1.dxf"), NumberedDrawing(5));
  EXPECT_FALSE(dir.Exists("Set Two/Würfel 22.dxf"));
  EXPECT_EQ(dir.Read("Set Two/würfel 3.dxf"), NumberedDrawing(7));
  EXPECT_FALSE(dir.Exists("Dbg.txt"));

  // The matches of each argument in their place, sorted by name without regard to case; an
  // argument that matched nothing is named as written, with the single run's message.
  const std::vector<std::string> lines = ConsoleLines(run.console);
  const int upper_b = LineWith(lines, "B.MDL");
  const int lower_a = LineWith(lines, "a.mdl");
  const int first = LineWith(lines, R"(Set Two\Würfel 1.mdl)");
  const int third = LineWith(lines, R"(Set Two\würfel 3.mdl)");
  const int none = LineWith(lines, "none*.mdl");
  const int no_folder = LineWith(lines, R"(no folder\*)");
  ASSERT_TRUE(upper_b >= 0 && lower_a >= 0 && first >= 0 && third >= 0 && none >= 0 &&
              no_folder >= 0)
      << run.console;
  EXPECT_TRUE(lower_a < upper_b && upper_b < first && first < third && third < none &&
              none < no_folder)
      << run.console;
  EXPECT_NE(lines[static_cast<std::size_t>(none)].find("cannot open inputfile"), std::string::npos)
      << run.console;
  EXPECT_NE(lines[static_cast<std::size_t>(no_folder)].find("cannot open inputfile"),
            std::string::npos)
      << run.console;
}

TEST(BatchArguments, WindowsFindsAClashOfNamesThatDifferInCaseBeyondAscii) {
  if (!ConverterIsForWindows()) GTEST_SKIP() << "names that differ in case are two files here";
  const ScratchDir dir;
  dir.Write("würfel.a.mdl", NumberedModel(1).str());
  dir.Write("WÜRFEL.b.mdl", NumberedModel(2).str());
  dir.Write("other.mdl", NumberedModel(3).str());
  const RunResult run =
      RunConverter(dir.path(), {"--batch", "würfel.a.mdl", "WÜRFEL.b.mdl", "other.mdl"});
  // One file on Windows would take both drawings: both models are refused, the other goes on.
  EXPECT_EQ(run.status, 1) << run.console;
  EXPECT_FALSE(dir.Exists("würfel.dxf"));
  EXPECT_FALSE(dir.Exists("WÜRFEL.dxf"));
  EXPECT_EQ(dir.Read("other.dxf"), NumberedDrawing(3));
  const std::vector<std::string> lines = ConsoleLines(run.console);
  for (const char* model : {"würfel.a.mdl", "WÜRFEL.b.mdl"}) {
    const int line = LineWith(lines, std::string(model) + " -> ");
    ASSERT_NE(line, -1) << run.console;
    EXPECT_NE(lines[static_cast<std::size_t>(line)].find("refused"), std::string::npos)
        << run.console;
  }
}

}  // namespace
}  // namespace quelmor::test
