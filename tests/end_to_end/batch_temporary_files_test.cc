// The batch mode's temporary files: what a run removes that an earlier one left behind, and the
// signals that a run leaves alone. Run on the Linux build and, under wine, on both Windows
// builds (the signals on the Linux build only).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "binary_runner.h"
#include "io/temporary_name.h"
#include "model_builder.h"

namespace quelmor::test {
namespace {

namespace fs = std::filesystem;

ModelBuilder SmallModel() {
  ModelBuilder model;
  model.VertexList29({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 10}});
  model.FaceList2A({1, 2, 3, 4});
  return model;
}

void WrittenAgo(const fs::path& path, std::chrono::hours age) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// In the folders that a run writes to, a file of the temporary files' own pattern that no run
// has written for a day is removed, with a note; nothing else is: not a younger one, not a name
// that only looks like one, not a link or a folder of such a name, not a file in a folder where
// the run writes nothing.
TEST(BatchTemporaryFiles, StaleOnesBesideTheOutputsAreRemovedAndNothingElse) {
  const ScratchDir dir;
  fs::create_directories(dir.path() / "models");
  fs::create_directories(dir.path() / "out");
  fs::create_directories(dir.path() / "elsewhere");
  dir.Write("models/a.mdl", SmallModel().str());
  const std::string stale_beside = TemporaryFileName(11);
  const std::string stale_out = TemporaryFileName(22);
  const std::string young = TemporaryFileName(33);
  const std::string unchecked = ".quelmor-aaaaaaaaaaaa.tmp";
  std::string wrong_check = TemporaryFileName(44);
  wrong_check[20] = wrong_check[20] == 'a' ? 'b' : 'a';
  const std::map<std::string, std::chrono::hours> files = {
      {"models/" + stale_beside, std::chrono::hours(50)},
      {"out/" + stale_out, std::chrono::hours(25)},
      {"out/" + young, std::chrono::hours(23)},
      {"out/" + unchecked, std::chrono::hours(100)},
      {"out/" + wrong_check, std::chrono::hours(100)},
      {"out/.a.dxf.quelmor-abc123", std::chrono::hours(100)},  // the pattern of old
      {"elsewhere/" + TemporaryFileName(55), std::chrono::hours(100)},
  };
  for (const auto& [name, age] : files) {
    dir.Write(name, "left by someone");
    WrittenAgo(dir.path() / name, age);
  }
  fs::create_directory(dir.path() / "out" / TemporaryFileName(66));
  WrittenAgo(dir.path() / "out" / TemporaryFileName(66), std::chrono::hours(100));

  // Beside the model, then under -o with the trace log.
  const RunResult beside = RunConverter(dir.path(), {"-b", NativePath("models/a.mdl")});
  EXPECT_EQ(beside.status, 0) << beside.console << beside.errors;
  const RunResult under =
      RunConverter(dir.path(), {"-o", "out", "--trace", NativePath("models/a.mdl")});
  EXPECT_EQ(under.status, 0) << under.console << under.errors;
  EXPECT_TRUE(
      beside.console.starts_with("note: removed " + NativePath("models/" + stale_beside) +
                                 ", a temporary file of an earlier run, last written 2 days ago"))
      << beside.console;
  EXPECT_TRUE(
      under.console.starts_with("note: removed " + NativePath("out/" + stale_out) +
                                ", a temporary file of an earlier run, last written 25 hours ago"))
      << under.console;
  EXPECT_EQ(under.console.find("note:", 1), std::string::npos) << under.console;
  EXPECT_FALSE(dir.Exists("models/" + stale_beside));
  EXPECT_FALSE(dir.Exists("out/" + stale_out));
  for (const auto& [name, age] : files) {
    if (name.ends_with(stale_beside) || name.ends_with(stale_out)) continue;
    EXPECT_TRUE(dir.Exists(name)) << name;
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "out" / TemporaryFileName(66)));
}

TEST(BatchTemporaryFiles, ALinkOfTheirPatternIsLeftAlone) {
  if (ConverterIsForWindows()) GTEST_SKIP() << "links are made here with POSIX calls";
  const ScratchDir dir;
  dir.Write("a.mdl", SmallModel().str());
  dir.Write("target", "someone's file");
  const std::string link = TemporaryFileName(77);
  // Old by what it leads to, which a look through the link finds.
  fs::create_symlink("target", dir.path() / link);
  WrittenAgo(dir.path() / "target", std::chrono::hours(100));
  const RunResult run = RunConverter(dir.path(), {"-b", "a.mdl"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / link));
  EXPECT_EQ(dir.Read("target"), "someone's file");
}

// The bytes of this run's temporary files in `folder`, and whether there is one.
std::uintmax_t TemporaryBytes(const fs::path& folder, bool* any) {
  std::uintmax_t bytes = 0;
  *any = false;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.path().filename().string().starts_with(".quelmor-")) continue;
    std::error_code gone;
    const std::uintmax_t size = fs::file_size(entry.path(), gone);
    if (!gone) bytes += size;
    *any = true;
  }
  return bytes;
}

// A signal that the parent ignored, as nohup ignores SIGHUP, stays ignored by a batch run: after
// a hang-up the run goes on (its listing grows by megabytes), and a SIGTERM then ends it, its
// temporary files removed.
TEST(BatchTemporaryFiles, ASignalIgnoredByTheParentStaysIgnored) {
  if (!ConverterIsTheBuildsOwn()) GTEST_SKIP() << "signals are sent to the native binary only";
  const ScratchDir dir;
  // Records, then two gigabytes of zeros (sparse), each a position that the listing lists.
  dir.Write("c.mdl", SmallModel().str());
  fs::resize_file(dir.path() / "c.mdl", std::uintmax_t{2} << 30);
  const std::string binary = ConverterPath();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    signal(SIGHUP, SIG_IGN);
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execl(binary.c_str(), binary.c_str(), "--listing", "c.mdl", static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto running = [child] {
    int status = 0;
    return waitpid(child, &status, WNOHANG) == 0;
  };
  // The event: its temporary files exist, so the watch of signals has begun.
  bool any = false;
  while (!any) {
    TemporaryBytes(dir.path(), &any);
    ASSERT_TRUE(running()) << "ended before the signals";
  }
  ASSERT_EQ(kill(child, SIGHUP), 0);
  const std::uintmax_t at_hang_up = TemporaryBytes(dir.path(), &any);
  // The event: the listing has grown by 8 MiB since, or the run has ended.
  bool alive = true;
  while (alive && TemporaryBytes(dir.path(), &any) < at_hang_up + (8u << 20)) alive = running();
  ASSERT_TRUE(alive) << "the ignored SIGHUP ended the run";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  TemporaryBytes(dir.path(), &any);
  EXPECT_FALSE(any);
}

}  // namespace
}  // namespace quelmor::test
