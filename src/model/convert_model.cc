#include "model/convert_model.h"

#include <algorithm>
#include <memory>

#include "dxf/dxf_writer.h"
#include "model/conversion_state.h"
#include "model/scan.h"

namespace quelmor {

ConversionOutcome ConvertModel(ByteSource model, const ConversionSinks& sinks,
                               std::int64_t scan_start) {
  const std::size_t capacity = std::max(sinks.buffers.output, kMinOutputCapacity);
  OutputWriter dxf{.sink = sinks.dxf, .capacity = capacity};
  OutputWriter trace{.sink = sinks.trace, .capacity = capacity};
  OutputWriter console{
      .sink = sinks.console, .unbuffered = sinks.consoleUnbuffered, .capacity = capacity};
  auto state = std::make_unique<ConversionState>();
  state->model.source = model;
  state->model.capacity = sinks.buffers.model;
  state->scanPosition = scan_start;
  state->drawing.out = &dxf;
  state->drawing.observer = sinks.observer;
  state->trace = &trace;
  state->console = &console;

  WriteDxfPrologue(dxf);
  ScanModel(*state);
  WriteDxfTrailer(dxf);

  FlushWriter(console);
  FlushWriter(dxf);
  FlushWriter(trace);
  return ConversionOutcome{.dxfFailed = dxf.failed,
                           .traceFailed = trace.failed,
                           .unrecognisedPositions = state->unrecognisedPositions,
                           .records = state->records};
}

}  // namespace quelmor
