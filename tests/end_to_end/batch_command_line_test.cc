// The batch mode's command line through the real binary: a value is never taken from what may
// be an option, a model or an empty word; the report and the outputs are placed only where no
// other file is lost, checked before any model is read; a misspelt option gets a hint. Every
// refusal is status 2, one line in the program's own words, and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "binary_runner.h"
#include "convert_in_memory.h"
#include "file_tree.h"
#include "numbered_model.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// The folder every case starts from: two models, a text file, an earlier drawing.
void Fill(const ScratchDir& dir) {
  dir.Write("m.mdl", NumberedModel(1).str());
  dir.Write("p1.mdl", NumberedModel(2).str());
  dir.Write("notes.txt", "my notes");
  dir.Write("empty.txt", "");
  fs::create_directory(dir.path() / "sub");
}

// A refusal of the command line: status 2, nothing on standard output, one line on standard
// error that holds `says`, no phrase of the parser library, and no file touched.
void ExpectRefused(const std::vector<std::string>& arguments, const std::string& says) {
  ScratchDir dir;
  Fill(dir);
  const std::map<std::string, std::string> before = FileTree(dir.path());
  const RunResult run = RunConverter(dir.path(), arguments);
  std::string named;
  for (const std::string& a : arguments) named += "[" + a + "] ";
  EXPECT_EQ(run.status, 2) << named << run.errors;
  EXPECT_EQ(run.console, "") << named;
  EXPECT_TRUE(run.errors.starts_with("quelmor: ")) << named << run.errors;
  EXPECT_NE(run.errors.find(says), std::string::npos) << named << run.errors;
  EXPECT_TRUE(run.errors.ends_with("; quelmor --help lists the options" + ConverterLineEnd()))
      << named << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << named << run.errors;
  for (const char* phrase : {"not in range", "was not expected", "required", "Value ", "++"}) {
    EXPECT_EQ(run.errors.find(phrase), std::string::npos) << named << run.errors;
  }
  EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "") << named;
}

TEST(BatchCommandLine, AValueIsNeverAnOptionNorEmptyNorOutOfItsRange) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-o", "--trace", "m.mdl"},
       "-o (--output-dir) needs a folder name, got the option-like --trace (write -o=--trace"},
      {{"--report", "-o", "out", "m.mdl"},
       "--report needs a file name (- for standard output), got the option-like -o (write "
       "--report=-o"},
      {{"-b", "m.mdl", "--output-dir", "-q"}, "--output-dir needs a folder name, got the"},
      {{"-j", "-1", "m.mdl"}, "-j (--jobs) needs a number from 1 to 4096, got the option-like -1"},
      {{"-o-x", "m.mdl"}, "got the option-like -x (write -o=-x"},
      {{"-o", "", "m.mdl"}, "-o (--output-dir) needs a folder name, got an empty value"},
      {{"--output-dir=", "m.mdl"}, "--output-dir needs a folder name, got an empty value"},
      {{"--report=", "m.mdl"}, "--report needs a file name (- for standard output), got an empty"},
      {{"--report", "", "m.mdl"}, "got an empty value"},
      {{"-o=", "m.mdl"}, "got an empty value"},
      {{"m.mdl", "-o"}, "-o (--output-dir) needs a folder name, got nothing"},
      {{"--report"}, "--report needs a file name (- for standard output), got nothing"},
      {{"-j", "abc", "m.mdl"}, "-j (--jobs) needs a number from 1 to 4096, got abc"},
      {{"-j", "0", "m.mdl"}, "got 0"},
      {{"--jobs=4097", "m.mdl"}, "--jobs needs a number from 1 to 4096, got 4097"},
      {{"-j4x", "m.mdl"}, "got 4x"},
      {{"-jobs", "4", "m.mdl"},
       "-j (--jobs) needs a number from 1 to 4096, got obs (did you mean "
       "--jobs?)"},
      {{"-j", " 4", "m.mdl"}, "got  4"},
      {{"--trace=yes", "m.mdl"}, "--trace takes no value, got yes"},
      {{"-o", "a", "--output-dir", "b", "m.mdl"}, "--output-dir is given twice"},
      {{"--batch", "--frobnicate", "m.mdl"},
       "--frobnicate is no option (a model of that name goes after --)"},
      {{"-b", "--job", "4", "m.mdl"}, "--job is no option (did you mean --jobs?)"},
      {{"-rqz", "m.mdl"}, "-rqz: -z is no option"},
      {{"-b", "-x.mdl"}, "-x.mdl is no option (a model of that name goes after --)"},
      {{"-b"}, "no MODEL or FOLDER given"},
  };
  for (const auto& [arguments, says] : cases) ExpectRefused(arguments, says);
}

TEST(BatchCommandLine, AReportNeverReplacesAFileThatIsNotAnEarlierReport) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      // The models that a shell pattern gives, the first taken for the report's name.
      {{"--batch", "-o", "out", "--report", "p1.mdl", "m.mdl"},
       "--report p1.mdl: the file exists and is not a report of quelmor's"},
      {{"--report", "notes.txt", "m.mdl"}, "--report notes.txt: the file exists and is not a"},
      {{"--report", "empty.txt", "m.mdl"}, "--report empty.txt: the file exists and is not a"},
      {{"--report", "sub", "m.mdl"}, "--report sub: is a folder"},
      {{"--report", "none/r.json", "m.mdl"}, "--report none/r.json: the folder none does not"},
      {{"--report", "notes.txt/r.json", "m.mdl"}, "the folder notes.txt is not a folder"},
      // Not there yet, but the run's own drawing.
      {{"--report", "m.dxf", "m.mdl"}, "--report m.dxf is a model or an output of m.mdl"},
      {{"-o", "notes.txt", "m.mdl"}, "--output-dir notes.txt: is a file, not a folder"},
      {{"-o", "notes.txt/out", "m.mdl"}, "--output-dir notes.txt/out: cannot make the folder: "},
  };
  for (const auto& [arguments, says] : cases) ExpectRefused(arguments, says);
  if (ConverterIsForWindows()) return;  // the links below are made with POSIX calls
  // Through a link: what it names counts.
  ScratchDir dir;
  Fill(dir);
  fs::create_symlink("notes.txt", dir.path() / "link.json");
  const std::map<std::string, std::string> before = FileTree(dir.path());
  const RunResult linked = RunConverter(dir.path(), {"--report", "link.json", "m.mdl"});
  EXPECT_EQ(linked.status, 2);
  EXPECT_NE(linked.errors.find("is not a report"), std::string::npos) << linked.errors;
  EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "");
  fs::create_symlink("/dev/null", dir.path() / "null.json");
  const RunResult device = RunConverter(dir.path(), {"--report", "null.json", "m.mdl"});
  EXPECT_EQ(device.status, 2);
  EXPECT_NE(device.errors.find("--report null.json: is not a regular file"), std::string::npos)
      << device.errors;
}

// What the rules let through: a value given with "=" whatever it begins with, "-" alone, a
// report written before by the program, a model's name after "--".
TEST(BatchCommandLine, TheExplicitFormsAndAnEarlierReportAreTaken) {
  ScratchDir dir;
  Fill(dir);
  dir.Write("-n.mdl", NumberedModel(3).str());
  const RunResult run = RunConverter(
      dir.path(), {"-q", "-o=-out", "--report=-r.json", "-j1", "m.mdl", "--", "-n.mdl"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(dir.Read("-out/m.dxf"), ConvertInMemory(NumberedModel(1).bytes()).dxf);
  EXPECT_EQ(dir.Read("-out/-n.dxf"), ConvertInMemory(NumberedModel(3).bytes()).dxf);
  const nlohmann::json report = nlohmann::json::parse(*dir.Read("-r.json"));
  EXPECT_EQ(report["totals"]["converted"], 2);

  // The same report again: it is the program's own, and is replaced.
  const RunResult again = RunConverter(dir.path(), {"--report=-r.json", "-o", "-", "p1.mdl"});
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(nlohmann::json::parse(*dir.Read("-r.json"))["models"][0]["path"], "p1.mdl");
  EXPECT_TRUE(dir.Exists("-/p1.dxf"));  // "-" alone is a value

  // "--report -": standard output.
  const RunResult to_stdout = RunConverter(dir.path(), {"--report", "-", "m.mdl"});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_EQ(nlohmann::json::parse(to_stdout.console)["totals"]["models"], 1);
}

// A misspelt option without a batch option: the single run's usage message, byte for byte, and
// one line on standard error that names the option meant.
TEST(BatchCommandLine, AMisspeltOptionKeepsTheUsageMessageAndNamesTheNearestOption) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--job", "4", "m.mdl"}, "quelmor: --job is no option; did you mean --jobs?"},
      {{"m.mdl", "--recursiv", "p1.mdl"},
       "quelmor: --recursiv is no option; did you mean "
       "--recursive?"},
      {{"--Trace", "m.mdl", "p1.mdl"}, "quelmor: --Trace is no option; did you mean --trace?"},
      {{"--zzz", "m.mdl", "p1.mdl"},
       "quelmor: --zzz is no option; quelmor --help lists the options"},
      {{"m.mdl", "p1.mdl"}, ""},       // no option at all: the usage alone
      {{"m.mdl", "--", "--job"}, ""},  // after "--" nothing is an option
  };
  for (const auto& [arguments, hint] : cases) {
    ScratchDir dir;
    Fill(dir);
    const std::map<std::string, std::string> before = FileTree(dir.path());
    const RunResult run = RunConverter(dir.path(), arguments);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(run.console, "Usage QUELMOR file.MDL\r\n") << arguments[0];
    EXPECT_EQ(run.errors, hint.empty() ? "" : hint + ConverterLineEnd()) << arguments[0];
    EXPECT_EQ(FileTreeDifferences(FileTree(dir.path()), before), "") << arguments[0];
  }
  // One argument that names no file: the single run's message, its line on standard error,
  // and the hint after it.
  ScratchDir dir;
  const RunResult misspelt = RunConverter(dir.path(), {"--recurse"});
  EXPECT_EQ(misspelt.status, 1);
  EXPECT_EQ(misspelt.console, "cannot open inputfile\r\n");
  EXPECT_EQ(misspelt.errors,
            "quelmor: no file named --recurse exists; quelmor --help lists the options" +
                ConverterLineEnd() + "quelmor: did you mean --recursive?" + ConverterLineEnd());
}

}  // namespace
}  // namespace quelmor::test
