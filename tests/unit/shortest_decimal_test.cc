#include "base/shortest_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quelmor {
namespace {

template <typename Number>
std::string ByPrintf(Number value) {
  char text[kMostShortestDecimal];
  return std::string(text, ShortestDecimalByPrintf(text, value));
}

template <typename Number>
std::string Standard(Number value) {
  char text[kMostShortestDecimal];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

template <typename Number, typename Bits>
Number FromBits(Bits bits) {
  Number value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The values where the two texts part most easily: powers of two (whose interval that reads
// back is narrower below), the ends of the range, the switch between fixed and scientific, and
// whole numbers, halves and tenths around them.
template <typename Number>
std::vector<Number> EdgeValues() {
  using Limits = std::numeric_limits<Number>;
  std::vector<Number> values = {0,
                                -Number{0},
                                Limits::min(),
                                Limits::denorm_min(),
                                Limits::max(),
                                Limits::lowest(),
                                Limits::epsilon(),
                                Limits::infinity(),
                                -Limits::infinity(),
                                Limits::quiet_NaN(),
                                Number{0.1},
                                Number{0.0001},
                                Number{0.001},
                                Number{1e-5},
                                Number{123456789.0},
                                Number{1e15},
                                Number{1e16},
                                Number{1e21},
                                Number{1e22},
                                Number{16777216.0},
                                Number{16777218.0},
                                Number{0.3}};
  for (int power = Limits::min_exponent - Limits::digits; power <= Limits::max_exponent; ++power) {
    const Number two = std::ldexp(Number{1}, power);
    for (const Number near :
         {two, std::nextafter(two, Number{0}), std::nextafter(two, Limits::max())}) {
      values.push_back(near);
      values.push_back(-near);
    }
  }
  for (int whole = -2000; whole <= 2000; ++whole) {
    values.push_back(static_cast<Number>(whole));
    values.push_back(static_cast<Number>(whole) / 2);
    values.push_back(static_cast<Number>(whole) / 10);
    values.push_back(static_cast<Number>(whole) * Number{1e10});
  }
  return values;
}

TEST(ShortestDecimal, ByPrintfWritesWhatToCharsWritesForFloats) {
  for (const float value : EdgeValues<float>())
    ASSERT_EQ(ByPrintf(value), Standard(value)) << Standard(value);
  std::mt19937 random(20261219);
  for (int i = 0; i < 100'000; ++i) {
    const auto value = FromBits<float>(static_cast<std::uint32_t>(random()));
    ASSERT_EQ(ByPrintf(value), Standard(value)) << Standard(value);
  }
}

TEST(ShortestDecimal, ByPrintfWritesWhatToCharsWritesForDoubles) {
  for (const double value : EdgeValues<double>()) {
    ASSERT_EQ(ByPrintf(value), Standard(value)) << Standard(value);
  }
  std::mt19937_64 random(20261219);
  for (int i = 0; i < 10'000; ++i) {
    const auto value = FromBits<double>(static_cast<std::uint64_t>(random()));
    ASSERT_EQ(ByPrintf(value), Standard(value)) << Standard(value);
    // Doubles of few digits, as the colours and the bounds are.
    const double short_value = static_cast<double>(random() % 2000000) / 1024.0;
    ASSERT_EQ(ByPrintf(short_value), Standard(short_value)) << Standard(short_value);
  }
}

// Values of moderate size (colours, coordinates), which are made from whole numbers of 128 bits
// where the platform has them, and random bits seldom give.
TEST(ShortestDecimal, ByPrintfWritesWhatToCharsWritesForModerateValues) {
  std::mt19937_64 random(20261220);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200'000; ++i) {
    const double colour = unit(random);
    ASSERT_EQ(ByPrintf(colour), Standard(colour)) << Standard(colour);
    const double scaled = std::ldexp(unit(random), static_cast<int>(random() % 80) - 30);
    ASSERT_EQ(ByPrintf(scaled), Standard(scaled)) << Standard(scaled);
    const auto coordinate = static_cast<float>(scaled);
    ASSERT_EQ(ByPrintf(coordinate), Standard(coordinate)) << Standard(coordinate);
  }
}

TEST(ShortestDecimal, ToCharsTakesEveryKindOfNumber) {
  char text[kMostShortestDecimal];
  EXPECT_EQ(std::string(text, ToChars(text, text + sizeof text, 0.5F)), "0.5");
  EXPECT_EQ(std::string(text, ToChars(text, text + sizeof text, 1e-7)), "1e-07");
  EXPECT_EQ(std::string(text, ToChars(text, text + sizeof text, std::uint32_t{65535})), "65535");
}

}  // namespace
}  // namespace quelmor
