// The entity writer into a buffered writer whose sink only counts: the templates, the number
// formats and the buffer, without the file system.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "driver/conversion_state.h"
#include "driver/memory_io.h"
#include "dxf/dxf_writer.h"

namespace quelmor {
namespace {

struct WriterFixture {
  std::uint64_t written = 0;
  OutputWriter dxf{.sink = CountingSink(written)};
  std::unique_ptr<ConversionState> state = std::make_unique<ConversionState>();

  WriterFixture() {
    state->dxf = &dxf;
    state->currentLayer = 123456;
    for (int slot = 1; slot < 256; ++slot) {
      StorePoint(state->vertexTable, slot, static_cast<float>(slot * 37 - 4000),
                 static_cast<float>(-slot * 11), static_cast<float>(slot * 129 - 32768));
    }
  }
};

void BM_EmitFace(benchmark::State& state) {
  WriterFixture f;
  std::int32_t slot = 1;
  for (auto _ : state) {
    EmitFace(*f.state, slot, slot + 1, slot + 2, slot);
    slot = slot % 250 + 1;
  }
  FlushWriter(f.dxf);
  state.SetBytesProcessed(static_cast<std::int64_t>(f.written));
}
BENCHMARK(BM_EmitFace);

void BM_EmitLine(benchmark::State& state) {
  WriterFixture f;
  std::int32_t slot = 1;
  for (auto _ : state) {
    EmitLine(*f.state, slot, slot + 1);
    slot = slot % 250 + 1;
  }
  FlushWriter(f.dxf);
  state.SetBytesProcessed(static_cast<std::int64_t>(f.written));
}
BENCHMARK(BM_EmitLine);

void BM_EmitPolyline8(benchmark::State& state) {
  WriterFixture f;
  std::uint8_t slots[8];
  std::uint8_t first = 1;
  for (auto _ : state) {
    for (std::uint8_t i = 0; i < 8; ++i) slots[i] = static_cast<std::uint8_t>(first + i);
    EmitPolyline(*f.state, slots, 8);
    first = static_cast<std::uint8_t>(first % 240 + 1);
  }
  FlushWriter(f.dxf);
  state.SetBytesProcessed(static_cast<std::int64_t>(f.written));
}
BENCHMARK(BM_EmitPolyline8);

}  // namespace
}  // namespace quelmor

BENCHMARK_MAIN();
