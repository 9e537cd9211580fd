// The conversion as a library: a model file in, the DXF drawing, the trace log and the console
// lines out. The command line, the tests, the benchmarks and the fuzz target all call this.
#ifndef QUELMOR_MODEL_CONVERT_MODEL_H_
#define QUELMOR_MODEL_CONVERT_MODEL_H_

#include <cstddef>
#include <cstdint>

#include "base/byte_io.h"
#include "dxf/dxf_writer.h"

namespace quelmor {

// Where the scan starts: the bytes before it are the file's header, which holds no record.
inline constexpr std::int64_t kScanStart = 6000;
// The shortest model file in which a record can be found: the first pass's lead byte at
// kScanStart, then a whole opcode word (two bytes), the shortest record, in its window.
inline constexpr std::int64_t kShortestModelWithRecord = kScanStart + 3;

// The sizes of the conversion's buffers, which each front end chooses for its outputs: the
// command line's are the defaults (256 KiB, where a system call costs much beside the copying
// of the text); the page's outputs take 4 MiB (each piece of output becomes a Blob, which costs
// a round trip to the browser); the fuzz target's are the smallest, so that short inputs often
// meet the buffers' ends.
struct BufferSizes {
  std::size_t model = 256 * 1024;   // the buffer over the model file; at least kMinModelBuffer
  std::size_t output = 256 * 1024;  // each writer's; at least kMinOutputCapacity
};

struct ConversionSinks {
  ByteSink dxf;
  ByteSink trace;
  ByteSink console;
  bool consoleUnbuffered = false;  // a terminal sees each console line at once
  // Told of every entity the drawing receives; none when its `entity` is null.
  EntityObserver observer{};
  BufferSizes buffers{};
};

// Which outputs lost text. Console text that cannot be written is dropped and not reported.
struct ConversionOutcome {
  bool dxfFailed = false;
  bool traceFailed = false;
  // Positions of the model file that start no record: the console lines that list them.
  std::uint64_t unrecognisedPositions = 0;
  // Records found, those stepped over included: none when the file holds no model at all (only
  // unrecognised positions, or too few bytes for any).
  std::uint64_t records = 0;
};

// Writes the DXF prologue, scans the model source from `scan_start` to its end, writes the DXF
// trailer, and hands everything still buffered to the sinks. A start other than kScanStart
// lets a test place a model's bytes anywhere, up to the end of the 64-bit positions.
ConversionOutcome ConvertModel(ByteSource model, const ConversionSinks& sinks,
                               std::int64_t scan_start = kScanStart);

}  // namespace quelmor

#endif  // QUELMOR_MODEL_CONVERT_MODEL_H_
