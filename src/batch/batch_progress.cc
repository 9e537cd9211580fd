/*
 * Formats the counts of models and mebibytes with an estimate of the time left, and draws them
 * over the previous text on standard error. StartProgress has to come first, since the totals, the
 * start time and the decision to show anything are set there. UpdateProgress and ClearProgress
 * share `drawnWidth`, the length of the text now on the terminal, by which each knows how much to
 * blank out.
 */
#include "batch/batch_progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace quelmor {

namespace {

std::string Mebibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

std::string ProgressText(std::size_t models_done, std::size_t models_total,
                         std::uint64_t bytes_done, std::uint64_t bytes_total,
                         std::chrono::steady_clock::duration elapsed) {
  // Keeps the shown count from passing the total, as in "41.0/40.0 MiB".
  bytes_done = std::min(bytes_done, bytes_total);
  std::string line = std::to_string(models_done) + "/" + std::to_string(models_total) +
                     " models, " + Mebibytes(bytes_done) + "/" + Mebibytes(bytes_total) + " MiB";
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // Zero bytes would divide by zero below, and the first second gives too short a sample.
  if (seconds < 1 || bytes_done == 0 || bytes_done >= bytes_total) return line;
  // 12 of 40 MiB in 28 seconds leave 28 * 28 / 12 = 65.3 seconds, rounded to 65 and shown as 1:05.
  const double left =
      seconds * static_cast<double>(bytes_total - bytes_done) / static_cast<double>(bytes_done);
  const auto whole = static_cast<std::uint64_t>(left + 0.5);
  char text[48];
  std::snprintf(text, sizeof text, ", about %llu:%02llu left",
                static_cast<unsigned long long>(whole / 60),
                static_cast<unsigned long long>(whole % 60));
  return line + text;
}

BatchProgress StartProgress(std::size_t models_total, std::uint64_t bytes_total) {
  BatchProgress progress;
  progress.shown = platform::StderrIsTerminal();
  progress.modelsTotal = models_total;
  progress.bytesTotal = bytes_total;
  progress.started = std::chrono::steady_clock::now();
  return progress;
}

void UpdateProgress(BatchProgress& progress, std::size_t models_done, std::uint64_t bytes_done) {
  if (!progress.shown) return;
  const auto now = std::chrono::steady_clock::now();
  // A `lastDrawn` still at its default means nothing was drawn yet, so the first call draws at
  // once.
  if (progress.lastDrawn != std::chrono::steady_clock::time_point{} &&
      now - progress.lastDrawn < kProgressInterval) {
    return;
  }
  progress.lastDrawn = now;
  std::string line = ProgressText(models_done, progress.modelsTotal, bytes_done,
                                  progress.bytesTotal, now - progress.started);
  // Taken before the padding, so that `drawnWidth` counts the text alone.
  const std::size_t width = line.size();
  // Blanks over what is left of a longer line before.
  if (width < progress.drawnWidth) line.append(progress.drawnWidth - width, ' ');
  std::string drawn = "\r";
  drawn += line;
  platform::WriteStderr(drawn.data(), drawn.size());
  progress.drawnWidth = width;
}

void ClearProgress(BatchProgress& progress) {
  if (progress.drawnWidth == 0) return;
  // Two more than the text, for the carriage returns that replace the first and last blank.
  std::string blank(progress.drawnWidth + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  platform::WriteStderr(blank.data(), blank.size());
  progress.drawnWidth = 0;
}

}  // namespace quelmor
