// A model of any size, up to the end of the 64-bit positions, that exists only as a rule: zero
// bytes, but for a few stretches of chosen bytes at chosen offsets. The scan starts where the
// test says, as if the bytes before had been passed over.
#ifndef QUELMOR_TESTS_VIRTUAL_MODEL_H_
#define QUELMOR_TESTS_VIRTUAL_MODEL_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "convert_in_memory.h"
#include "driver/conversion_state.h"
#include "model/scan.h"

namespace quelmor::testing {

struct VirtualModel {
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
  std::map<std::uint64_t, std::vector<std::uint8_t>> stretches;

  std::uint8_t At(std::uint64_t at) const {
    auto it = stretches.upper_bound(at);
    if (it == stretches.begin()) return 0;
    --it;
    return at - it->first < it->second.size() ? it->second[at - it->first] : 0;
  }
};

// Scans `model` from `start` to its end and keeps the three outputs (the DXF without its frame).
inline Outputs ScanVirtualModel(VirtualModel& model, std::uint64_t start) {
  Outputs out;
  OutputWriter dxf{.sink = StringSink(out.dxf)};
  OutputWriter trace{.sink = StringSink(out.trace)};
  OutputWriter console{.sink = StringSink(out.console)};
  auto state = std::make_unique<ConversionState>();
  state->model.source = ByteSource{.context = &model,
                                   .skip =
                                       [](void* c, std::uint64_t count) {
                                         static_cast<VirtualModel*>(c)->offset += count;
                                         return true;
                                       },
                                   .read =
                                       [](void* c, std::uint8_t* data, std::size_t size) {
                                         auto& m = *static_cast<VirtualModel*>(c);
                                         std::size_t count = static_cast<std::size_t>(
                                             std::min<std::uint64_t>(size, m.size - m.offset));
                                         for (std::size_t i = 0; i < count; ++i)
                                           data[i] = m.At(m.offset + i);
                                         m.offset += count;
                                         return count;
                                       }};
  state->dxf = &dxf;
  state->trace = &trace;
  state->console = &console;
  state->scanPosition = static_cast<std::int64_t>(start);
  ScanModel(*state);
  FlushWriter(dxf);
  FlushWriter(trace);
  FlushWriter(console);
  return out;
}

}  // namespace quelmor::testing

#endif  // QUELMOR_TESTS_VIRTUAL_MODEL_H_
