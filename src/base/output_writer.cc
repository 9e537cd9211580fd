#include "base/output_writer.h"

#include <algorithm>
#include <cstring>

namespace quelmor {

void FlushWriter(OutputWriter& out) {
  if (out.used == 0) return;
  if (!out.failed && TakesText(out) &&
      !out.sink.write(out.sink.context, out.buffer.get(), out.used)) {
    out.failed = true;
  }
  out.used = 0;
}

void WriteBytes(OutputWriter& out, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const std::size_t piece = std::min(size, kMinOutputCapacity);
    char* at = ReserveText(out, piece);
    std::memcpy(at, bytes, piece);
    CommitText(out, at + piece);
    bytes += piece;
    size -= piece;
  }
}

}  // namespace quelmor
