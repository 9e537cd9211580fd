// The report of a whole run through the real binary: written as the lines go out, so that an
// interrupted run still leaves a valid one of what finished; and a report that cannot be
// written is told on standard error, costing no model its drawing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "binary_runner.h"
#include "convert_in_memory.h"
#include "numbered_model.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

// Starts the converter in `dir`, its standard output and error each to a pipe whose read end
// comes back in `*out` and `*err`.
pid_t Start(const ScratchDir& dir, const std::vector<std::string>& arguments, int* out, int* err) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return -1;
  std::vector<std::string> storage = {ConverterPath()};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child != 0) {
    close(out_pipe[1]);
    close(err_pipe[1]);
    *out = out_pipe[0];
    *err = err_pipe[0];
    return child;
  }
  setsid();
  if (chdir(dir.path().c_str()) != 0) _exit(127);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(out_pipe[1], 1);
  dup2(err_pipe[1], 2);
  for (const int end : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(end);
  setenv("QUELMOR_NO_WAIT", "1", 1);
  execv(argv[0], argv.data());
  _exit(127);
}

// Reads from `fd` until `until` has arrived (then returns what came so far) or the stream ends.
std::string ReadUntil(int fd, const std::string& until) {
  std::string text;
  while (until.empty() || text.find(until) == std::string::npos) {
    char chunk[4096];
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return text;
}

// Ctrl+C (or SIGTERM, or a hang-up) while a large model converts, after two small ones whose
// lines are out: the report holds those two, says that the run was interrupted and how many
// models it had planned, and is valid JSON; the interrupted model has no entry and no file. With
// the report on standard output (the lines then on standard error), that holds the report.
TEST(ReportOfARun, AnInterruptedRunLeavesAValidReportOfWhatFinished) {
  if (!ConverterIsTheBuildsOwn()) GTEST_SKIP() << "signals are sent to the native binary only";
  for (const bool to_stdout : {false, true}) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      ScratchDir dir;
      dir.Write("a.mdl", NumberedModel(1).str());
      dir.Write("b.mdl", NumberedModel(2).str());
      // Records, then two gigabytes of zeros that the file system keeps sparse: it converts
      // for far longer than the test takes.
      dir.Write("c.mdl", NumberedModel(3).str());
      fs::resize_file(dir.path() / "c.mdl", std::uintmax_t{2} << 30);
      int out = -1;
      int err = -1;
      const pid_t child =
          Start(dir, {"-j", "1", "--report", to_stdout ? "-" : "r.json", "a.mdl", "b.mdl", "c.mdl"},
                &out, &err);
      ASSERT_GT(child, 0);
      // The event: b's line is out, so c is converting.
      const std::string seen = ReadUntil(to_stdout ? err : out, "b.mdl -> b.dxf: ");
      ASSERT_NE(seen.find("b.mdl -> b.dxf: "), std::string::npos) << seen;
      ASSERT_EQ(kill(child, signal_number), 0);
      // The report is written whole at the end (pieces of 64 KiB at most before): a pipe that
      // is read only now holds it up nowhere.
      const std::string report_text = to_stdout ? ReadUntil(out, "") : "";
      close(out);
      close(err);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
      const std::string text = to_stdout ? report_text : dir.Read("r.json").value_or("");
      ASSERT_TRUE(nlohmann::json::accept(text)) << signal_number << ": " << text;
      const nlohmann::json report = nlohmann::json::parse(text);
      EXPECT_EQ(report["interrupted"], true);
      ASSERT_EQ(report["models"].size(), 2u);
      EXPECT_EQ(report["models"][0]["path"], "a.mdl");
      EXPECT_EQ(report["models"][1]["path"], "b.mdl");
      EXPECT_EQ(report["totals"]["models"], 2);
      EXPECT_EQ(report["totals"]["converted"], 2);
      EXPECT_EQ(report["totals"]["planned"], 3);
      // Nothing else is left: no temporary file, no drawing of c.
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
      }
      std::sort(left.begin(), left.end());
      std::vector<std::string> expected = {"a.dxf", "a.mdl", "b.dxf", "b.mdl", "c.mdl"};
      if (!to_stdout) expected.push_back("r.json");
      EXPECT_EQ(left, expected);
    }
  }
}

// Ctrl+C while a large model converts and a later one has finished behind it: the run prints
// the lines of every model that finished, the later one too, then "interrupted:" and the totals
// so far, and ends as the signal ends it.
TEST(ReportOfARun, AnInterruptedRunPrintsTheLinesOfWhatFinishedAndTheTotals) {
  if (!ConverterIsTheBuildsOwn()) GTEST_SKIP() << "signals are sent to the native binary only";
  ScratchDir dir;
  dir.Write("a.mdl", NumberedModel(1).str());
  dir.Write("big.mdl", NumberedModel(2).str());
  fs::resize_file(dir.path() / "big.mdl", std::uintmax_t{2} << 30);
  dir.Write("c.mdl", NumberedModel(3).str());
  int out = -1;
  int err = -1;
  const pid_t child = Start(dir, {"-j", "2", "a.mdl", "big.mdl", "c.mdl"}, &out, &err);
  ASSERT_GT(child, 0);
  // The events: a's line is out, and c's drawing is in place (its line waits for big's).
  const std::string seen = ReadUntil(out, "a.mdl -> a.dxf: ");
  ASSERT_NE(seen.find("a.mdl -> a.dxf: "), std::string::npos) << seen;
  while (!fs::exists(dir.path() / "c.dxf")) std::this_thread::yield();
  ASSERT_EQ(kill(child, SIGINT), 0);
  const std::string console = seen + ReadUntil(out, "");
  close(out);
  close(err);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  const std::string c_line = "c.mdl -> c.dxf: ";
  const std::size_t c_at = console.find(c_line);
  const std::size_t end_at =
      console.find("interrupted: 2 models: 2 converted, 0 failed, 0 refused; ");
  EXPECT_NE(c_at, std::string::npos) << console;
  EXPECT_NE(end_at, std::string::npos) << console;
  EXPECT_LT(c_at, end_at) << console;
  EXPECT_EQ(console.find("big.mdl"), std::string::npos) << console;
}

// Standard output a pipe that nobody reads, full, the printing thread held up in a write: an
// end request still finishes the report and ends the process.
TEST(ReportOfARun, AnEndRequestIsNotHeldUpByAReaderThatStoppedReading) {
  if (!ConverterIsTheBuildsOwn()) GTEST_SKIP() << "signals are sent to the native binary only";
  ScratchDir dir;
  std::vector<std::string> arguments = {"-j", "2", "--report", "r.json"};
  // Lines of some 70 bytes each: more than the pipe's 64 KiB.
  for (int i = 0; i < 1500; ++i) {
    const std::string name = std::to_string(i) + ".mdl";
    dir.Write(name, NumberedModel(i % 7 + 1).str());
    arguments.push_back(name);
  }
  int out = -1;
  int err = -1;
  const pid_t child = Start(dir, arguments, &out, &err);
  ASSERT_GT(child, 0);
  close(err);
  // The event: a thread of the child waits in a write to the full pipe (its kernel wait channel
  // says so: pipe_write, or anon_pipe_write on newer kernels).
  for (bool blocked = false; !blocked;) {
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(child) + "/task")) {
      std::ifstream wchan(task.path() / "wchan");
      std::string channel;
      std::getline(wchan, channel);
      if (channel.find("pipe_write") != std::string::npos) blocked = true;
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "ended before its output filled the pipe";
    if (!blocked) std::this_thread::yield();
  }
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(out);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  const std::string text = dir.Read("r.json").value_or("");
  ASSERT_TRUE(nlohmann::json::accept(text)) << text.substr(0, 200);
  const nlohmann::json report = nlohmann::json::parse(text);
  EXPECT_EQ(report["interrupted"], true);
  EXPECT_EQ(report["totals"]["planned"], 1500);
  EXPECT_GT(report["models"].size(), 0u);
}

// A report that cannot be written (here: files may not grow past the largest drawing, and the
// report of twenty models is larger): the drawings are all in place, standard output has the
// lines alone, standard error says why the report failed, no report or temporary file is
// left, and the status is 1.
TEST(ReportOfARun, AReportThatCannotBeWrittenIsToldOnStandardError) {
  if (!ConverterIsTheBuildsOwn()) GTEST_SKIP() << "the file size limit binds the native binary";
  ScratchDir dir;
  std::size_t largest = 0;
  std::vector<std::string> arguments = {"-q", "--report", "r.json"};
  for (int i = 1; i <= 20; ++i) {
    const std::string name = std::to_string(i) + ".mdl";
    dir.Write(name, NumberedModel(i).str());
    largest = std::max(largest, ConvertInMemory(NumberedModel(i).bytes()).dxf.size());
    arguments.push_back(name);
  }
  const RunResult run =
      RunConverter(dir.path(), arguments, {.fileSizeLimit = static_cast<long>(largest)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.errors, "quelmor: --report r.json: cannot write it: file too large\n");
  for (int i = 1; i <= 20; ++i) {
    EXPECT_EQ(dir.Read(std::to_string(i) + ".dxf"), ConvertInMemory(NumberedModel(i).bytes()).dxf);
  }
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.ends_with(".mdl") || name.ends_with(".dxf")) << name;
  }
}

}  // namespace
}  // namespace quelmor::test
