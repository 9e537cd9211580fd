// libFuzzer entry: the whole conversion over an arbitrary byte string as the model file, with
// every output checked. A broken invariant aborts, which the fuzzer reports as a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "conversion_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string error = quelmor::fuzz::ConvertAndCheck(std::span(data, size));
  if (!error.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
