// The progress line's text: bytes of the models in progress count, and the time left comes
// from the rate so far.
#include "batch/batch_progress.h"

#include <gtest/gtest.h>

namespace quelmor {
namespace {

TEST(BatchProgress, TheLineEstimatesTheTimeLeftFromTheRateSoFar) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  const std::uint64_t mib = 1024 * 1024;
  struct Case {
    std::size_t modelsDone;
    std::uint64_t bytesDone;
    std::chrono::steady_clock::duration elapsed;
    const char* text;
  };
  const Case cases[] = {
      // Nothing finished yet, a quarter read of the one large model: 30 s for it, 90 s left.
      {0, 10 * mib, seconds(30), "0/4 models, 10.0/40.0 MiB, about 1:30 left"},
      {2, 30 * mib, seconds(60), "2/4 models, 30.0/40.0 MiB, about 0:20 left"},
      // Too soon to tell, nothing read, or all read: no estimate.
      {0, 1 * mib, milliseconds(500), "0/4 models, 1.0/40.0 MiB"},
      {0, 0, seconds(5), "0/4 models, 0.0/40.0 MiB"},
      {3, 40 * mib, seconds(5), "3/4 models, 40.0/40.0 MiB"},
      // More read than planned (a model that grew): held at the total.
      {3, 41 * mib, seconds(5), "3/4 models, 40.0/40.0 MiB"},
      {1, 1 * mib, seconds(3600), "1/4 models, 1.0/40.0 MiB, about 2340:00 left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText(c.modelsDone, 4, c.bytesDone, 40 * mib, c.elapsed), c.text);
  }
}

}  // namespace
}  // namespace quelmor
