// libFuzzer entry: the whole conversion over an arbitrary byte string as the model file, with
// every output checked, and the mesh writers on its entities (no crash, a GLB whose chunks and
// accessors stay in bounds, an OBJ and an STL that hold what was kept). A broken invariant
// aborts, which the fuzzer reports as a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "base/output_writer.h"
#include "conversion_invariants.h"
#include "mesh_invariants.h"
#include "model/model_stream.h"

// The smallest buffers: the buffer over the model file is refilled about every kilobyte of it, and
// the output buffers fill every few entities, so that short inputs reach both edges.
constexpr quelmor::BufferSizes kFuzzBuffers{.model = quelmor::kMinModelBuffer,
                                            .output = quelmor::kMinOutputCapacity};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error = quelmor::test::ConvertAndCheck(std::span(data, size), kFuzzBuffers);
  if (error.empty()) {
    error = quelmor::test::CheckMeshFiles(
        quelmor::test::MeshesInMemory(std::vector<std::uint8_t>(data, data + size)));
  }
  if (!error.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
