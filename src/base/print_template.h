// printf-style templates, written in the code exactly as the output reads ("0\nLINE\n8\n%d\n"),
// turned into literal pieces and conversions at compile time, as fmt's compiled format strings
// are: with the template read at run time instead (PrintPlainAt, the plain rule), convert_bench's
// dense and mixed models take much longer (bench/RESULTS.md, "Current figures: every fast path
// against its plain rule"). Every "\n" of a template is stored as CR LF. The conversions are %d
// and %ld (signed decimal), %x (a byte in lower-case hexadecimal) and %f (a whole number's stored
// text, fixed point with six digits).
#ifndef QUELMOR_BASE_PRINT_TEMPLATE_H_
#define QUELMOR_BASE_PRINT_TEMPLATE_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/number_format.h"
#include "base/output_writer.h"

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
      return (std::integral<T> && std::is_signed_v<T>) || std::same_as<T, DecimalCounter>;
    case Conversion::kHex:
      return std::same_as<T, std::uint8_t>;
    case Conversion::kFixed:
      return std::same_as<T, WholeText>;
    case Conversion::kNone:
      return false;
  }
  return false;
}

template <typename T>
consteval std::size_t MaxLength() {
  if constexpr (std::same_as<T, DecimalCounter>) {
    return kMaxCounterLength;
  } else if constexpr (std::same_as<T, WholeText>) {
    return kMaxWholeTextLength;
  } else if constexpr (std::same_as<T, std::uint8_t>) {
    return kMaxHexLength;
  } else {
    return kMaxDecimalLength;
  }
}

template <typename T>
inline char* Convert(char* out, const T& value) {
  if constexpr (std::same_as<T, DecimalCounter>) {
    return FormatDecimal(out, value);
  } else if constexpr (std::same_as<T, WholeText>) {
    return FormatFixed6(out, value);
  } else if constexpr (std::same_as<T, std::uint8_t>) {
    return FormatHex(out, value);
  } else {
    return FormatDecimal(out, static_cast<std::int64_t>(value));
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
consteval std::size_t MostText(std::index_sequence<kIndex...>) {
  return (kTemplate.pieceLength[sizeof...(Args)] + ... +
          (kTemplate.pieceLength[kIndex] + MaxLength<Args>()));
}

template <const auto& kTemplate, typename... Args, std::size_t... kIndex>
inline char* PrintPieces(char* at, std::index_sequence<kIndex...>, const Args&... args) {
  ((at = Literal<kTemplate, kIndex>(at), at = Convert(at, args)), ...);
  return Literal<kTemplate, sizeof...(Args)>(at);
}

// The plain rule: the template read at run time, one character after another, as printf reads
// its format; each argument is formatted apart and copied in at its conversion.
template <FixedString kSource, typename... Args>
inline char* PrintPlainAt(char* at, const Args&... args) {
  char texts[sizeof...(Args) + 1][kMaxCounterLength];
  std::size_t lengths[sizeof...(Args) + 1] = {};
  std::size_t next = 0;
  ((lengths[next] = static_cast<std::size_t>(Convert(texts[next], args) - texts[next]), ++next),
   ...);
  next = 0;
  for (std::size_t i = 0; i + 1 < sizeof kSource.text; ++i) {
    const char c = kSource.text[i];
    if (c == '\n') {
      *at++ = '\r';
      *at++ = '\n';
    } else if (c != '%') {
      *at++ = c;
    } else {
      i += kSource.text[i + 1] == 'l' ? 2 : 1;
      std::memcpy(at, texts[next], lengths[next]);
      at += lengths[next];
      ++next;
    }
  }
  return at;
}

template <FixedString kSource, typename... Args>
consteval bool Matches() {
  constexpr const auto& kTemplate = kParsed<kSource>;
  static_assert(kTemplate.conversions == sizeof...(Args),
                "the template and the arguments differ in number");
  return [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
    return (Fits<Args>(kTemplate.conversion[kIndex]) && ...);
  }
  (std::make_index_sequence<sizeof...(Args)>{});
}

}  // namespace print_detail

// The most bytes that `kSource` writes with arguments of the types `Args`.
template <FixedString kSource, typename... Args>
inline constexpr std::size_t kMostText =
    print_detail::MostText<print_detail::kParsed<kSource>, Args...>(
        std::make_index_sequence<sizeof...(Args)>{});

// Writes `kSource` with `args` in place of its conversions at `at`, which has room for
// kMostText<kSource, Args...> bytes, and returns the end of the text. The arguments must match
// the conversions in number and kind: a signed integer (or a DecimalCounter) for %d and %ld, a
// std::uint8_t for %x, a WholeText for %f.
template <FixedString kSource, typename... Args>
inline char* PrintAt(char* at, const Args&... args) {
  static_assert(print_detail::Matches<kSource, Args...>(),
                "an argument does not fit its conversion");
  if constexpr (kPlainText) return print_detail::PrintPlainAt<kSource>(at, args...);
  return print_detail::PrintPieces<print_detail::kParsed<kSource>>(
      at, std::make_index_sequence<sizeof...(Args)>{}, args...);
}

// Writes `kSource` with `args` to `out`, as PrintAt does.
template <FixedString kSource, typename... Args>
inline void Print(OutputWriter& out, const Args&... args) {
  constexpr std::size_t kMost = kMostText<kSource, Args...>;
  static_assert(kMost <= kMinOutputCapacity);
  CommitText(out, PrintAt<kSource>(ReserveText(out, kMost), args...));
}

}  // namespace quelmor

#endif  // QUELMOR_BASE_PRINT_TEMPLATE_H_
