// The shortest decimal that reads back as the same float or double, as std::to_chars writes it
// when given no format: the digits of the shortest such decimal (the nearest to the value among
// several), in fixed or scientific notation, whichever is shorter (fixed on a tie), with no
// look at the locale. Where the standard library has no std::to_chars for floating point (the
// WebAssembly build's libc++), the same text is made here: whole numbers from their digits,
// values of moderate size in whole numbers of 128 bits, the others from the C library's printf
// and strtof/strtod, which are exact there (bench/RESULTS.md, "the page's meshes in the
// conversion's pass"). tests/unit/shortest_decimal_test.cc compares the two on many values, so
// that the page's meshes carry the command line's bytes.
#ifndef QUELMOR_BASE_SHORTEST_DECIMAL_H_
#define QUELMOR_BASE_SHORTEST_DECIMAL_H_

#include <charconv>
#include <type_traits>

namespace quelmor {

// Room for any of them ("-1.23456789e-38", "-2.2250738585072014e-308").
inline constexpr int kMostShortestDecimal = 32;

// Made here, as above (printf among its means), not by std::to_chars; `out` has room for
// kMostShortestDecimal characters.
char* ShortestDecimalByPrintf(char* out, float value);
char* ShortestDecimalByPrintf(char* out, double value);

// std::to_chars(out, end, value) for any number, floating point included.
template <typename Number>
char* ToChars(char* out, char* end, Number value) {
#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_to_chars)
  if constexpr (std::is_floating_point_v<Number>) {
    static_cast<void>(end);
    return ShortestDecimalByPrintf(out, value);
  } else {
    return std::to_chars(out, end, value).ptr;
  }
#else
  return std::to_chars(out, end, value).ptr;
#endif
}

}  // namespace quelmor

#endif  // QUELMOR_BASE_SHORTEST_DECIMAL_H_
