// The short paths of the number formats and of the scan's reports, each against the general
// path it stands in for, over every value the converter can give it.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/number_format.h"
#include "convert_in_memory.h"
#include "model/console_lines.h"
#include "seeded_random.h"
#include "virtual_model.h"

namespace quelmor {
namespace {

// Each format writes into a buffer of its own, so that the loops over millions of values
// compare text without allocating.
struct Formatted {
  char fast[64];
  char general[64];
  std::string_view Decimal(std::int64_t value) {
    return {fast, static_cast<std::size_t>(FormatDecimal(fast, value) - fast)};
  }
  std::string_view GeneralDecimal(std::int64_t value) {
    return {general,
            static_cast<std::size_t>(std::to_chars(general, general + 32, value).ptr - general)};
  }
  std::string_view GeneralFixed(double value) {
    const char* end =
        std::to_chars(general, general + sizeof general, value, std::chars_format::fixed, 6).ptr;
    return {general, static_cast<std::size_t>(end - general)};
  }
};

// Values around every change in the number of digits and every power of two, up to the ends of
// the 64-bit range.
std::vector<std::int64_t> Boundaries() {
  std::vector<std::int64_t> values = {std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t power = 1; power <= std::numeric_limits<std::int64_t>::max() / 10;
       power *= 10) {
    for (std::int64_t near = -2; near <= 2; ++near) {
      values.push_back(power * 10 + near);
      values.push_back(-(power * 10 + near));
    }
  }
  for (int bit = 0; bit < 63; ++bit) {
    const std::int64_t power = std::int64_t{1} << bit;
    for (std::int64_t near = -1; near <= 1; ++near) {
      values.push_back(power + near);
      values.push_back(-(power + near));
    }
  }
  return values;
}

TEST(FastPaths, DecimalEqualsTheGeneralFormatAcrossTheDigitTable) {
  Formatted f;
  // Every number the table holds and those around its ends, which std::to_chars formats, with
  // either sign; then the ends of the 64-bit range, through the same room.
  for (std::int64_t v = -70000; v <= 70000; ++v) {
    ASSERT_EQ(f.Decimal(v), f.GeneralDecimal(v)) << v;
  }
  for (std::int64_t v :
       {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    ASSERT_EQ(f.Decimal(v), f.GeneralDecimal(v)) << v;
  }
}

TEST(FastPaths, HexEqualsTheGeneralFormatForEveryByte) {
  for (unsigned v = 0; v < 256; ++v) {
    char text[kMaxHexLength];
    char general[kMaxHexLength];
    ASSERT_EQ(std::string(text, FormatHex(text, static_cast<std::uint8_t>(v))),
              std::string(general, std::to_chars(general, general + kMaxHexLength, v, 16).ptr))
        << v;
  }
}

TEST(FastPaths, AStoredValuesTextReadsAsTheValue) {
  // Every value a vertex list can store, both zeros among them, and the text a slot holds before
  // any list has written it.
  Formatted f;
  std::vector<float> values = {-0.0f};
  for (int v = -32768; v <= 32768; ++v) values.push_back(static_cast<float>(v));
  for (const float value : values) {
    char text[kMaxWholeTextLength];
    const std::string_view stored(
        text, static_cast<std::size_t>(FormatFixed6(text, WholeTextOf(value)) - text));
    ASSERT_EQ(stored, f.GeneralFixed(static_cast<double>(value))) << value;
  }
  char text[kMaxWholeTextLength];
  EXPECT_EQ(std::string_view(text, FormatFixed6(text, WholeText{})), "0.000000");
}

std::string CounterText(const DecimalCounter& counter) {
  char text[kMaxCounterLength];
  return std::string(text, FormatDecimal(text, counter));
}

TEST(FastPaths, DecimalCounterReadsAsItsValueWhateverTheSteps) {
  Formatted f;
  EXPECT_EQ(CounterText(DecimalCounter{}), "0");
  // Counting up through every carry of up to seven digits, then across the longer ones, up to
  // where the text outgrows the words that a step looks at.
  DecimalCounter counter = DecimalText(0);
  for (std::int64_t v = 0; v <= 1'100'000; ++v) {
    ASSERT_EQ(CounterText(counter), f.GeneralDecimal(v)) << v;
    ASSERT_EQ(counter.value, v);
    StepDecimalCounter(counter);
  }
  const std::int64_t starts[] = {0,
                                 99'999'990,
                                 999'999'990,
                                 4'294'967'290,
                                 9'999'999'990,
                                 99'999'999'999'999'990,
                                 999'999'999'999'999'990};
  for (std::int64_t start : starts) {
    counter = DecimalText(start);
    for (std::int64_t v = start; v < start + 20; ++v) {
      ASSERT_EQ(CounterText(counter), f.GeneralDecimal(v)) << v;
      StepDecimalCounter(counter);
    }
  }
  for (std::int64_t v : Boundaries()) ASSERT_EQ(CounterText(DecimalText(v)), f.GeneralDecimal(v));
}

TEST(FastPaths, StretchesOfUnrecognisedBytesAreReportedPositionByPosition) {
  // Bytes that start no record, zeros among them, across several refills of the scan's buffer,
  // with two-byte records (0x22 0x00, stepped over) now and then; the expected console text
  // is made one pass at a time.
  test::SeededRandom random(3);
  std::vector<std::uint8_t> model(6001, 0);
  while (model.size() < 1'100'000) {
    if (random() % 500 == 0) {
      model.push_back(0x22);
      model.push_back(0x00);
    } else {
      constexpr std::uint8_t kNoOpcode[] = {0x00, 0x01, 0x07, 0x30, 0x99, 0xAB, 0xFF};
      model.push_back(kNoOpcode[random() % std::size(kNoOpcode)]);
    }
  }
  std::string expected;
  for (std::size_t p = 6000; p + 2 < model.size();) {
    if (model[p + 1] == 0x22 && model[p + 2] == 0x00) {
      p += 2;
      continue;
    }
    char line[40];
    expected.append(line, static_cast<std::size_t>(std::snprintf(line, sizeof line, "%zu:%x\r\n", p,
                                                                 unsigned{model[p + 1]})));
    p += 1;
  }
  const test::Outputs out = test::ConvertInMemory(model);
  EXPECT_TRUE(out.console == expected);
  EXPECT_EQ(out.console.size(), expected.size());
  EXPECT_EQ(out.trace, "");
}

TEST(FastPaths, RunsOfUnrecognisedBytesReadTheSameAtEveryLengthOfPosition) {
  // Runs that start a few positions before the position gains a digit, at every length up to
  // the largest positions there are, and with every last digit at the start.
  std::vector<std::uint64_t> starts = {6000, 6001, 6005, 6009};
  for (std::uint64_t power = 10'000; power <= 1'000'000'000'000'000'000u; power *= 10) {
    for (std::uint64_t before : {1, 7, 10, 13}) starts.push_back(power - before);
  }
  starts.push_back(std::numeric_limits<std::int64_t>::max() - 5000);
  test::SeededRandom random(11);
  for (const std::uint64_t start : starts) {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < 3000) {
      if (random() % 300 == 0) {
        bytes.push_back(0x22);  // a two-byte record, stepped over
        bytes.push_back(0x00);
      } else {
        constexpr std::uint8_t kNoOpcode[] = {0x00, 0x01, 0x07, 0x0A, 0x30, 0x99, 0xAB, 0xFF};
        bytes.push_back(kNoOpcode[random() % std::size(kNoOpcode)]);
      }
    }
    test::VirtualModel model;
    model.size = start + 1 + bytes.size();
    model.stretches[start + 1] = bytes;
    std::string expected;
    // The same lines from the plain rule in the converter's source, one call per position.
    std::string plain;
    OutputWriter plain_writer{.sink = test::StringSink(plain)};
    for (std::uint64_t p = start; p + 2 < model.size;) {
      if (model.At(p + 1) == 0x22 && model.At(p + 2) == 0x00) {
        p += 2;
        continue;
      }
      NoteUnrecognisedPosition(plain_writer, static_cast<std::int64_t>(p), model.At(p + 1));
      char line[40];
      expected.append(line, static_cast<std::size_t>(std::snprintf(
                                line, sizeof line, "%llu:%x\r\n",
                                static_cast<unsigned long long>(p), unsigned{model.At(p + 1)})));
      p += 1;
    }
    FlushWriter(plain_writer);
    EXPECT_TRUE(plain == expected) << start;
    const test::Outputs out = test::ScanVirtualModel(model, start);
    EXPECT_TRUE(out.console == plain) << start;
    EXPECT_TRUE(out.console == expected) << start;
    EXPECT_EQ(out.console.size(), expected.size()) << start;
  }
}

}  // namespace
}  // namespace quelmor
