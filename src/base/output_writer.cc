#include "base/output_writer.h"

namespace quelmor {

void FlushWriter(OutputWriter& out) {
  if (out.used == 0) return;
  if (!out.failed && TakesText(out) &&
      !out.sink.write(out.sink.context, out.buffer.get(), out.used)) {
    out.failed = true;
  }
  out.used = 0;
}

}  // namespace quelmor
