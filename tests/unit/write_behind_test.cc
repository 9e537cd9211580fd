// A batch job's writing thread: every file gets its bytes whole and in order, whatever the
// sizes of the pieces against the chunks', and a failed file fails alone and at once.
#include "io/write_behind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_dir.h"
#include "seeded_random.h"

namespace quelmor {
namespace {

constexpr std::size_t kChunk = 16;

platform::File Open(const std::string& path) {
  platform::File file;
  bool created = false;
  EXPECT_TRUE(platform::OpenOutputFile(path, &file, &created)) << path;
  return file;
}

// Pieces of every size around the chunk's, for two files in turn; many more pieces than
// chunks, so that the conversion's side waits for free chunks again and again.
TEST(WriteBehind, EveryFileGetsItsPiecesWholeAndInOrder) {
  const std::vector<std::size_t> sizes = {0,          1,          kChunk - 1,    kChunk,
                                          kChunk + 1, 2 * kChunk, 3 * kChunk + 5};
  test::ScratchDir dir;
  platform::File files[2] = {Open((dir.path() / "a").string()), Open((dir.path() / "b").string())};
  WrittenBehind into[2] = {{.file = &files[0]}, {.file = &files[1]}};
  std::string expected[2];
  WriteBehind behind;
  StartWriteBehind(behind, 2, kChunk);
  test::SeededRandom random(7);
  for (int round = 0; round < 200; ++round) {
    for (const std::size_t size : sizes) {
      const int which = static_cast<int>(random.Below(2));
      std::string piece(size, '\0');
      for (char& c : piece) c = static_cast<char>('a' + random.Below(26));
      EXPECT_TRUE(WriteBehindTo(behind, into[which], piece.data(), piece.size()));
      expected[which] += piece;
    }
  }
  WaitForWritesBehind(behind);
  for (int which = 0; which < 2; ++which) {
    EXPECT_FALSE(into[which].failed);
    EXPECT_TRUE(platform::CloseFile(files[which]));
  }
  StopWriteBehind(behind);
  EXPECT_EQ(dir.Read("a"), expected[0]);
  EXPECT_EQ(dir.Read("b"), expected[1]);
}

// A full disk: the writes to that file are refused from the first failure on (and are known
// to have failed once the writes are done), while the other file is written whole.
TEST(WriteBehind, AFailedFileFailsAloneAndRefusesLaterPieces) {
  platform::File full;
  bool created = false;
  if (!platform::OpenOutputFile("/dev/full", &full, &created)) {
    GTEST_SKIP() << "no /dev/full here";
  }
  test::ScratchDir dir;
  platform::File good = Open((dir.path() / "good").string());
  WrittenBehind to_full{.file = &full};
  WrittenBehind to_good{.file = &good};
  WriteBehind behind;
  StartWriteBehind(behind, 2, kChunk);
  const std::string piece(3 * kChunk, 'x');
  std::string expected;
  bool refused = false;
  for (int i = 0; i < 100; ++i) {
    refused = !WriteBehindTo(behind, to_full, piece.data(), piece.size()) || refused;
    EXPECT_TRUE(WriteBehindTo(behind, to_good, piece.data(), piece.size()));
    expected += piece;
  }
  WaitForWritesBehind(behind);
  EXPECT_TRUE(to_full.failed);
  EXPECT_TRUE(refused) << "a hundred pieces after a failure were all taken";
  EXPECT_FALSE(WriteBehindTo(behind, to_full, piece.data(), 1));
  EXPECT_FALSE(to_good.failed);
  platform::CloseFile(full);
  EXPECT_TRUE(platform::CloseFile(good));
  StopWriteBehind(behind);
  EXPECT_EQ(dir.Read("good"), expected);
}

// Stopping writes whatever is still queued, without a wait before it, and ends the thread:
// with nothing queued, with one piece, with more pieces than chunks. A thread never started
// stops as well.
TEST(WriteBehind, StopWritesWhatIsQueuedAndEndsTheThread) {
  WriteBehind never_started;
  StopWriteBehind(never_started);
  EXPECT_FALSE(never_started.thread.joinable());
  for (const int pieces : {0, 1, 50}) {
    test::ScratchDir dir;
    platform::File file = Open((dir.path() / "out").string());
    WrittenBehind into{.file = &file};
    WriteBehind behind;
    StartWriteBehind(behind, 2, kChunk);
    std::string expected;
    for (int i = 0; i < pieces; ++i) {
      const std::string piece(kChunk + 3, static_cast<char>('a' + i % 26));
      EXPECT_TRUE(WriteBehindTo(behind, into, piece.data(), piece.size()));
      expected += piece;
    }
    StopWriteBehind(behind);
    EXPECT_FALSE(behind.thread.joinable()) << pieces;
    EXPECT_TRUE(behind.queued.empty()) << pieces;
    EXPECT_FALSE(into.failed) << pieces;
    EXPECT_TRUE(platform::CloseFile(file));
    EXPECT_EQ(dir.Read("out"), expected) << pieces;
  }
}

}  // namespace
}  // namespace quelmor
