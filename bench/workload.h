// Synthetic model files for the benchmarks, deterministic from a seed and made piece by piece,
// so that a file of any size needs only a small buffer.
#ifndef QUELMOR_BENCH_WORKLOAD_H_
#define QUELMOR_BENCH_WORKLOAD_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quelmor::bench {

enum class WorkloadKind {
  kDense,    // vertex lists, faces, pen and layer records back to back; no unrecognised byte
  kGarbage,  // bytes that start no record, with a small group of records now and then
  kMixed,    // groups of records with texture-like stretches, zero bytes among them, between
};

std::optional<WorkloadKind> ParseWorkloadKind(std::string_view name);
const char* WorkloadKindName(WorkloadKind kind);

// Receives the file's bytes in order, in pieces of any length.
struct WorkloadOutput {
  void* context = nullptr;
  void (*write)(void* context, const std::uint8_t* data, std::size_t size) = nullptr;
};

// Writes exactly `size` bytes: the 6001 bytes before the first record the scan can see, then
// records (and, by kind, unrecognisable bytes) to the end.
void GenerateWorkload(WorkloadKind kind, std::uint64_t size, std::uint64_t seed,
                      WorkloadOutput output);

}  // namespace quelmor::bench

#endif  // QUELMOR_BENCH_WORKLOAD_H_
