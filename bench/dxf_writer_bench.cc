// The entity writer into a buffered writer whose sink only counts: the templates, the number
// formats and the buffer, without the file system.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "dxf/dxf_writer.h"
#include "memory_io.h"
#include "model/vertex_table.h"

namespace quelmor {
namespace {

struct WriterFixture {
  std::uint64_t written = 0;
  OutputWriter dxf{.sink = test::CountingSink(written)};
  std::unique_ptr<VertexTable> table = std::make_unique<VertexTable>();
  EntityTarget target{.out = &dxf, .points = table->text, .layer = 123456};

  WriterFixture() {
    for (int slot = 1; slot < 256; ++slot) {
      StorePoint(*table, slot, static_cast<float>(slot * 37 - 4000), static_cast<float>(-slot * 11),
                 static_cast<float>(slot * 129 - 32768), true);
    }
  }
};

void BM_EmitFace(benchmark::State& state) {
  WriterFixture f;
  std::int32_t slot = 1;
  for (auto _ : state) {
    EmitFace(f.target, slot, slot + 1, slot + 2, slot);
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
    EmitLine(f.target, slot, slot + 1);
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
    EmitPolyline(f.target, slots, 8);
    first = static_cast<std::uint8_t>(first % 240 + 1);
  }
  FlushWriter(f.dxf);
  state.SetBytesProcessed(static_cast<std::int64_t>(f.written));
}
BENCHMARK(BM_EmitPolyline8);

}  // namespace
}  // namespace quelmor

BENCHMARK_MAIN();
