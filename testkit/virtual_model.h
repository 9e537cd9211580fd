// A model of any size, up to the end of the 64-bit positions, that exists only as a rule: zero
// bytes, but for a few stretches of chosen bytes at chosen offsets. The scan starts where the
// test says, as if the bytes before had been passed over.
#ifndef QUELMOR_TESTKIT_VIRTUAL_MODEL_H_
#define QUELMOR_TESTKIT_VIRTUAL_MODEL_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "convert_in_memory.h"
#include "expected_output.h"

namespace quelmor::test {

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

// Converts `model` from the scan start `start` to its end and keeps the three outputs, the DXF
// without its frame.
inline Outputs ScanVirtualModel(VirtualModel& model, std::uint64_t start) {
  Outputs out;
  const ByteSource source{.context = &model,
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
  ConvertModel(source,
               ConversionSinks{.dxf = StringSink(out.dxf),
                               .trace = StringSink(out.trace),
                               .console = StringSink(out.console)},
               static_cast<std::int64_t>(start));
  const std::string frame = DxfDocument("");
  const std::size_t prologue = frame.find("0\r\nENDSEC\r\n0\r\nEOF");
  out.dxf = out.dxf.substr(prologue, out.dxf.size() - frame.size());
  return out;
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_VIRTUAL_MODEL_H_
