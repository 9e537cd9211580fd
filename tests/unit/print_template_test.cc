#include "base/print_template.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_io.h"

namespace quelmor {
namespace {

struct CapturedWriter {
  std::string text;
  OutputWriter writer{.sink = test::StringSink(text)};
  std::string Take() {
    FlushWriter(writer);
    return std::move(text);
  }
};

TEST(PrintTemplate, LineEndsBecomeCrLfAndConversionsTakeTheirArguments) {
  CapturedWriter out;
  Print<"%ld; MoveTo %d\n;">(out.writer, std::int64_t{6000}, 5);
  EXPECT_EQ(out.Take(), "6000; MoveTo 5\r\n;");

  Print<"%ld:%x\n">(out.writer, std::int64_t{-3}, std::uint8_t{0xAB});
  EXPECT_EQ(out.Take(), "-3:ab\r\n");

  Print<"\n%f">(out.writer, WholeTextOf(-0.0f));
  EXPECT_EQ(out.Take(), "\r\n-0.000000");

  Print<"%ld; OD-80\n\n">(out.writer, std::int64_t{1});
  EXPECT_EQ(out.Take(), "1; OD-80\r\n\r\n");

  Print<"10\n%f\n20\n%f\n30\n%f\n">(out.writer, WholeTextOf(1.0f), WholeTextOf(-2.0f),
                                    WholeTextOf(32768.0f));
  EXPECT_EQ(out.Take(), "10\r\n1.000000\r\n20\r\n-2.000000\r\n30\r\n32768.000000\r\n");
}

TEST(PrintTemplate, TextLargerThanTheBufferArrivesWholeAndInOrder) {
  CapturedWriter out;
  std::string expected;
  // Enough lines to fill the writer's buffer several times over, whatever its size.
  const int lines = static_cast<int>(3 * out.writer.capacity / 8);
  for (int i = 0; i < lines; ++i) {
    Print<"%ld:%x\n">(out.writer, std::int64_t{i}, static_cast<std::uint8_t>(i & 0xFF));
    char line[32];
    std::snprintf(line, sizeof line, "%d:%x\r\n", i, i & 0xFF);
    expected += line;
  }
  EXPECT_EQ(out.Take(), expected);
}

TEST(PrintTemplate, FailedSinkDropsTextAndRemembersTheFailure) {
  int calls = 0;
  OutputWriter writer{.sink = ByteSink{.context = &calls,
                                       .write =
                                           [](void* c, const char*, std::size_t) {
                                             ++*static_cast<int*>(c);
                                             return false;
                                           }},
                      .unbuffered = true};
  Print<"a\n">(writer);
  Print<"b\n">(writer);
  EXPECT_TRUE(writer.failed);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace quelmor
