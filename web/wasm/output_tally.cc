#include "output_tally.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/plain_text.h"
#include "base/zero_bytes.h"

namespace quelmor::web {

namespace {

// The line ends in [data, end): eight bytes at a time, as the WebAssembly build does not
// vectorise the plain count, and the console and trace outputs run to hundreds of MiB
// (bench/RESULTS.md, "What changed, and what each step gave").
std::uint64_t CountLineEnds(const char* data, const char* end) {
  std::uint64_t count = 0;
  if (kPlainText) return static_cast<std::uint64_t>(std::count(data, end, '\n'));
  for (; end - data >= 8; data += 8) {
    std::uint64_t word;
    std::memcpy(&word, data, sizeof word);
    count += static_cast<std::uint64_t>(std::popcount(BytesEqualTo(word, '\n')));
  }
  return count + static_cast<std::uint64_t>(std::count(data, end, '\n'));
}

}  // namespace

void Tally(OutputTally& tally, const char* data, std::size_t size) {
  const char* end = data + size;
  if (tally.lineEnds < kPreviewLines) {
    // The preview ends just after its last line end.
    const char* cut = data;
    std::uint64_t ends = tally.lineEnds;
    while (cut < end && ends < kPreviewLines) {
      const void* next = std::memchr(cut, '\n', static_cast<std::size_t>(end - cut));
      if (next == nullptr) {
        cut = end;
        break;
      }
      cut = static_cast<const char*>(next) + 1;
      ++ends;
    }
    tally.preview.append(data, cut);
  }
  tally.lineEnds += CountLineEnds(data, end);
  tally.openLine = data[size - 1] != '\n';
}

}  // namespace quelmor::web
