// The meshes' share of a batch run's time, stage by stage, over a dense model in memory: the
// conversion with no output at all (the floor), the same with the layers gathered and welded (for
// GLB and OBJ) or the STL written as it goes, then each grouped file written from the gathered
// layers into a sink that counts. bench/mesh_bench.py times the whole program with its files.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/workload.h"
#include "memory_io.h"
#include "mesh/glb_writer.h"
#include "mesh/mesh_model.h"
#include "mesh/obj_writer.h"
#include "mesh/stl_stream.h"
#include "model/convert_model.h"

namespace quelmor::bench {
namespace {

constexpr std::uint64_t kModelSize = 16 << 20;

const std::vector<std::uint8_t>& Model() {
  static const std::vector<std::uint8_t> kModel = [] {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kModelSize);
    GenerateWorkload(
        WorkloadKind::kDense, kModelSize, 1,
        {.context = &bytes, .write = [](void* context, const std::uint8_t* data, std::size_t size) {
           auto& into = *static_cast<std::vector<std::uint8_t>*>(context);
           into.insert(into.end(), data, data + size);
         }});
    return bytes;
  }();
  return kModel;
}

void Convert(EntityObserver observer) {
  test::MemoryInput input{.data = Model().data(), .size = Model().size()};
  benchmark::DoNotOptimize(
      ConvertModel(test::MemorySource(input),
                   ConversionSinks{.dxf = {}, .trace = {}, .console = {}, .observer = observer}));
}

// A writer with the batch run's buffer.
OutputWriter Writer(std::uint64_t& bytes) {
  const std::size_t size = BufferSizes{}.output;
  return {.sink = test::CountingSink(bytes),
          .capacity = size,
          .buffer = std::make_unique<char[]>(size)};
}

void BM_ConvertAlone(benchmark::State& state) {
  for (auto _ : state) Convert({});
}

// Each round's model is let go inside the round, as the batch run lets it go after each model.
void BM_GatherLayers(benchmark::State& state) {
  for (auto _ : state) {
    auto model = std::make_unique<MeshModel>(MeshModel{.keepLayers = true});
    Convert(ObserveMesh(*model));
    benchmark::DoNotOptimize(model->layers.size());
  }
}

void BM_GatherStl(benchmark::State& state) {
  for (auto _ : state) {
    std::uint64_t bytes = 0;
    OutputWriter out = Writer(bytes);
    StlStream stl{.out = &out};
    MeshModel model{.stl = &stl};
    BeginStl(stl);
    Convert(ObserveMesh(model));
    FlushWriter(out);
    benchmark::DoNotOptimize(bytes);
  }
}

const MeshModel& Gathered() {
  static const MeshModel kGathered = [] {
    MeshModel gathered{.keepLayers = true};
    Convert(ObserveMesh(gathered));
    return gathered;
  }();
  return kGathered;
}

template <typename Write>
void BM_Write(benchmark::State& state, Write write) {
  const MeshModel& model = Gathered();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    OutputWriter out = Writer(bytes);
    write(model, out);
    FlushWriter(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_ConvertAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatherLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GatherStl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, glb, [](const MeshModel& model, OutputWriter& out) {
  WriteGlb(model, out, "quelmor");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, obj, [](const MeshModel& model, OutputWriter& out) {
  WriteObj(model, out, "m.mtl", "quelmor");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Write, mtl, [](const MeshModel& model, OutputWriter& out) {
  WriteMtl(model, out, "quelmor");
})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelmor::bench

BENCHMARK_MAIN();
