// The conversion as a library: a model file in, the DXF drawing, the trace log and the console
// lines out. The command line, the tests, the benchmarks and the fuzz target all call this.
#ifndef QUELMOR_DRIVER_CONVERT_MODEL_H_
#define QUELMOR_DRIVER_CONVERT_MODEL_H_

#include "driver/byte_io.h"

namespace quelmor {

struct ConversionSinks {
  ByteSink dxf;
  ByteSink trace;
  ByteSink console;
  bool consoleUnbuffered = false;  // a terminal sees each console line at once
};

// Which outputs lost text. Console text that cannot be written is dropped and not reported.
struct ConversionOutcome {
  bool dxfFailed = false;
  bool traceFailed = false;
};

// Writes the DXF prologue, scans the model source from offset 6000 to its end, writes the DXF
// trailer, and hands everything still buffered to the sinks.
ConversionOutcome ConvertModel(ByteSource model, const ConversionSinks& sinks);

}  // namespace quelmor

#endif  // QUELMOR_DRIVER_CONVERT_MODEL_H_
