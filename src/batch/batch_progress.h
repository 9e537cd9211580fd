// The progress line of a batch run: on standard error when it is a terminal, never otherwise;
// models done and bytes read (of the models in progress too) of the totals, and an estimate of
// the time left from the rate so far, redrawn at most a few times a second, cleared at the end.
#ifndef QUELMOR_BATCH_BATCH_PROGRESS_H_
#define QUELMOR_BATCH_BATCH_PROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quelmor {

inline constexpr std::chrono::milliseconds kProgressInterval{250};

struct BatchProgress {
  bool shown = false;  // standard error is a terminal
  std::size_t modelsTotal = 0;
  std::uint64_t bytesTotal = 0;
  std::size_t drawnWidth = 0;  // of the line on the terminal now; 0: none
  std::chrono::steady_clock::time_point lastDrawn{};
  std::chrono::steady_clock::time_point started{};
};

BatchProgress StartProgress(std::size_t models_total, std::uint64_t bytes_total);

// "3/10 models, 12.0/40.0 MiB, about 1:05 left" (the estimate from one second on).
std::string ProgressText(std::size_t models_done, std::size_t models_total,
                         std::uint64_t bytes_done, std::uint64_t bytes_total,
                         std::chrono::steady_clock::duration elapsed);

// Redraws the line, unless it was drawn less than kProgressInterval ago.
void UpdateProgress(BatchProgress& progress, std::size_t models_done, std::uint64_t bytes_done);

// Takes the line away (before a model's line is printed, and at the end).
void ClearProgress(BatchProgress& progress);

}  // namespace quelmor

#endif  // QUELMOR_BATCH_BATCH_PROGRESS_H_
