// One output of the page's conversion as it goes by: its count of lines, and its text up to the
// end of its first lines, which the page shows (the trace log's and the console listing's).
#ifndef QUELMOR_WEB_WASM_OUTPUT_TALLY_H_
#define QUELMOR_WEB_WASM_OUTPUT_TALLY_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace quelmor::web {

// Lines of the trace log and of the console listing kept for the page to show.
inline constexpr std::size_t kPreviewLines = 1000;

struct OutputTally {
  int output = 0;
  std::uint64_t lineEnds = 0;
  bool openLine = false;  // bytes after the last line end
  std::string preview{};
};

// Counts the lines of the `size` bytes at `data` (at least one), and keeps them while the
// preview is short of its lines.
void Tally(OutputTally& tally, const char* data, std::size_t size);

}  // namespace quelmor::web

#endif  // QUELMOR_WEB_WASM_OUTPUT_TALLY_H_
