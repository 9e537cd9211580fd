// printf-style templates, written in the code exactly as the output reads ("0\nLINE\n8\n%d\n"),
// turned into literal pieces and conversions at compile time. Every "\n" of a template is
// stored as CR LF. The conversions are %d and %ld (signed decimal), %x (lower-case hexadecimal)
// and %f (fixed point, six digits).
#ifndef QUELMOR_DRIVER_PRINT_TEMPLATE_H_
#define QUELMOR_DRIVER_PRINT_TEMPLATE_H_

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "driver/output_writer.h"
#include "dxf/number_format.h"

namespace quelmor {

// A string literal usable as a template argument.
template <std::size_t N>
struct FixedString {
  char text[N] = {};
  constexpr FixedString(const char (&literal)[N]) {  // NOLINT: implicit on purpose
    for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
  }
};

namespace print_detail {

enum class Conversion : char { kNone, kDecimal, kHex, kFixed };

// A template split into literal pieces with CR LF line ends, one piece before each conversion
// and one after the last.
template <std::size_t N>
struct ParsedTemplate {
  char literal[2 * N] = {};
  std::size_t pieceStart[N + 1] = {};
  std::size_t pieceLength[N + 1] = {};
  Conversion conversion[N] = {};
  std::size_t conversions = 0;
};

template <std::size_t N>
consteval ParsedTemplate<N> Parse(const FixedString<N>& source) {
  ParsedTemplate<N> parsed;
  std::size_t out = 0;
  std::size_t piece = 0;
  parsed.pieceStart[0] = 0;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const char c = source.text[i];
    if (c == '\n') {
      parsed.literal[out++] = '\r';
      parsed.literal[out++] = '\n';
    } else if (c != '%') {
      parsed.literal[out++] = c;
    } else {
      ++i;
      if (source.text[i] == 'l') ++i;
      Conversion kind = Conversion::kNone;
      switch (source.text[i]) {
        case 'd':
          kind = Conversion::kDecimal;
          break;
        case 'x':
          kind = Conversion::kHex;
          break;
        case 'f':
          kind = Conversion::kFixed;
          break;
        default:
          throw "unsupported conversion in a print template";
      }
      parsed.pieceLength[piece] = out - parsed.pieceStart[piece];
      parsed.conversion[parsed.conversions++] = kind;
      ++piece;
      parsed.pieceStart[piece] = out;
    }
  }
  parsed.pieceLength[piece] = out - parsed.pieceStart[piece];
  return parsed;
}

template <FixedString kSource>
inline constexpr auto kParsed = Parse(kSource);

template <typename T>
consteval bool Fits(Conversion kind) {
  switch (kind) {
    case Conversion::kDecimal:
      return std::integral<T> && std::is_signed_v<T>;
    case Conversion::kHex:
      return std::integral<T> && std::is_unsigned_v<T>;
    case Conversion::kFixed:
      return std::floating_point<T>;
    case Conversion::kNone:
      return false;
  }
  return false;
}

template <typename T>
consteval std::size_t MaxLength() {
  if constexpr (std::floating_point<T>) {
    return kMaxFixedLength;
  } else {
    return kMaxDecimalLength;
  }
}

template <typename T>
inline char* Convert(char* out, T value) {
  if constexpr (std::floating_point<T>) {
    return FormatFixed6(out, static_cast<double>(value));
  } else if constexpr (std::is_signed_v<T>) {
    return FormatDecimal(out, static_cast<std::int64_t>(value));
  } else {
    return FormatHex(out, static_cast<std::uint64_t>(value));
  }
}

template <const auto& kTemplate, std::size_t kPiece>
inline char* Literal(char* out) {
  constexpr std::size_t kLength = kTemplate.pieceLength[kPiece];
  if constexpr (kLength > 0) {
    std::memcpy(out, kTemplate.literal + kTemplate.pieceStart[kPiece], kLength);
  }
  return out + kLength;
}

template <const auto& kTemplate, typename... Args, std::size_t... kIndex>
inline void PrintPieces(OutputWriter& out, std::index_sequence<kIndex...>, Args... args) {
  constexpr std::size_t kMost = (kTemplate.pieceLength[sizeof...(Args)] + ... +
                                 (kTemplate.pieceLength[kIndex] + MaxLength<Args>()));
  static_assert(kMost <= OutputWriter::kCapacity);
  char* at = ReserveText(out, kMost);
  ((at = Literal<kTemplate, kIndex>(at), at = Convert(at, args)), ...);
  at = Literal<kTemplate, sizeof...(Args)>(at);
  CommitText(out, at);
}

}  // namespace print_detail

// Writes `kSource` with `args` in place of its conversions. The arguments must match the
// conversions in number and kind: a signed integer for %d and %ld, an unsigned one for %x, a
// floating-point value for %f.
template <FixedString kSource, typename... Args>
inline void Print(OutputWriter& out, Args... args) {
  constexpr const auto& kTemplate = print_detail::kParsed<kSource>;
  static_assert(kTemplate.conversions == sizeof...(Args),
                "the template and the arguments differ in number");
  constexpr std::size_t kCount = sizeof...(Args);
  [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
    static_assert((print_detail::Fits<Args>(kTemplate.conversion[kIndex]) && ...),
                  "an argument does not fit its conversion");
  }
  (std::make_index_sequence<kCount>{});
  print_detail::PrintPieces<kTemplate>(out, std::make_index_sequence<kCount>{}, args...);
}

}  // namespace quelmor

#endif  // QUELMOR_DRIVER_PRINT_TEMPLATE_H_
