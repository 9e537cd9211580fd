// Runs the conversion over a model held in memory and keeps all three outputs.
#ifndef QUELMOR_TESTKIT_CONVERT_IN_MEMORY_H_
#define QUELMOR_TESTKIT_CONVERT_IN_MEMORY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "memory_io.h"
#include "model/convert_model.h"

namespace quelmor::test {

struct Outputs {
  std::string dxf;
  std::string trace;
  std::string console;
};

inline Outputs ConvertInMemory(const std::vector<std::uint8_t>& model) {
  Outputs out;
  MemoryInput input{.data = model.data(), .size = model.size()};
  ConvertModel(MemorySource(input), ConversionSinks{.dxf = StringSink(out.dxf),
                                                    .trace = StringSink(out.trace),
                                                    .console = StringSink(out.console)});
  return out;
}

}  // namespace quelmor::test

#endif  // QUELMOR_TESTKIT_CONVERT_IN_MEMORY_H_
