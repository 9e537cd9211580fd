// The number formats on the values the converter meets: scan positions (%ld), bytes (%x) and
// whole-number coordinates (%f), plus the general %f path for other values.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/number_format.h"

namespace quelmor {
namespace {

constexpr std::int64_t kPositions = 1 << 16;

void BM_FormatDecimal_ScanPositions(benchmark::State& state) {
  const std::int64_t first = state.range(0);
  char text[kMaxDecimalLength];
  for (auto _ : state) {
    for (std::int64_t p = first; p < first + kPositions; ++p) {
      benchmark::DoNotOptimize(FormatDecimal(text, p));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_FormatDecimal_ScanPositions)->Arg(6000)->Arg(100'000'000);

// The position of a run of unrecognised bytes: stepped by one and written, line after line.
void BM_DecimalCounter_StepAndWrite(benchmark::State& state) {
  char text[kMaxCounterLength];
  for (auto _ : state) {
    DecimalCounter counter = DecimalText(state.range(0));
    for (std::int64_t p = 0; p < kPositions; ++p) {
      benchmark::DoNotOptimize(FormatDecimal(text, counter));
      StepDecimalCounter(counter);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_DecimalCounter_StepAndWrite)->Arg(6000)->Arg(100'000'000);

// The scan positions of trace lines, which step by a record's size. The sizes cycle through
// those of short and long records.
constexpr std::int64_t kRecordSizes[] = {6, 14, 52, 8, 106, 22, 390, 10};

void BM_FormatDecimal_RecordPositions(benchmark::State& state) {
  char text[kMaxDecimalLength];
  for (auto _ : state) {
    std::int64_t p = state.range(0);
    for (std::int64_t line = 0; line < kPositions; ++line) {
      benchmark::DoNotOptimize(FormatDecimal(text, p));
      p += kRecordSizes[line % 8];
    }
  }
  state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_FormatDecimal_RecordPositions)->Arg(6000)->Arg(100'000'000);

void BM_FormatHex_Bytes(benchmark::State& state) {
  char text[kMaxHexLength];
  for (auto _ : state) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      benchmark::DoNotOptimize(FormatHex(text, static_cast<std::uint8_t>(byte)));
    }
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_FormatHex_Bytes);

// A stored coordinate: its text made once when a vertex list stores it, then copied each time
// an entity writes it.
void BM_WholeTextOf_Coordinates(benchmark::State& state) {
  for (auto _ : state) {
    for (int v = -32768; v <= 32768; ++v) {
      benchmark::DoNotOptimize(WholeTextOf(static_cast<float>(v)));
    }
  }
  state.SetItemsProcessed(state.iterations() * 65537);
}
BENCHMARK(BM_WholeTextOf_Coordinates);

void BM_FormatFixed6_StoredText(benchmark::State& state) {
  WholeText texts[256];
  for (int i = 0; i < 256; ++i) texts[i] = WholeTextOf(static_cast<float>(i * 257 - 32768));
  char text[kMaxWholeTextLength];
  for (auto _ : state) {
    for (const WholeText& stored : texts) benchmark::DoNotOptimize(FormatFixed6(text, stored));
  }
  state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_FormatFixed6_StoredText);

}  // namespace
}  // namespace quelmor

BENCHMARK_MAIN();
