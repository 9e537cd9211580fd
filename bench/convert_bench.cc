// The whole conversion over an in-memory model, outputs counted and dropped: the scan, the
// record handlers and the three writers, without the file system.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/workload.h"
#include "memory_io.h"
#include "model/convert_model.h"

namespace quelmor::bench {
namespace {

constexpr std::uint64_t kModelSize = 4 << 20;

std::vector<std::uint8_t> MakeModel(WorkloadKind kind) {
  std::vector<std::uint8_t> model;
  model.reserve(kModelSize);
  GenerateWorkload(
      kind, kModelSize, 1,
      {.context = &model, .write = [](void* context, const std::uint8_t* data, std::size_t size) {
         static_cast<std::vector<std::uint8_t>*>(context)->insert(
             static_cast<std::vector<std::uint8_t>*>(context)->end(), data, data + size);
       }});
  return model;
}

void BM_ConvertModel(benchmark::State& state, WorkloadKind kind) {
  const std::vector<std::uint8_t> model = MakeModel(kind);
  std::uint64_t dxf = 0;
  std::uint64_t trace = 0;
  std::uint64_t console = 0;
  for (auto _ : state) {
    dxf = trace = console = 0;
    test::MemoryInput input{.data = model.data(), .size = model.size()};
    const ConversionSinks sinks{.dxf = test::CountingSink(dxf),
                                .trace = test::CountingSink(trace),
                                .console = test::CountingSink(console)};
    benchmark::DoNotOptimize(ConvertModel(test::MemorySource(input), sinks));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(model.size()));
  state.counters["out_bytes_per_in_byte"] =
      static_cast<double>(dxf + trace + console) / static_cast<double>(model.size());
}

BENCHMARK_CAPTURE(BM_ConvertModel, dense, WorkloadKind::kDense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertModel, garbage, WorkloadKind::kGarbage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertModel, mixed, WorkloadKind::kMixed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelmor::bench

BENCHMARK_MAIN();
