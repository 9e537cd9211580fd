#include "options/option_names.h"

#include <algorithm>
#include <vector>

#include "io/line_ends.h"
#include "platform/platform.h"

namespace quelmor {

namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Edits (a letter put in, left out, changed, or two neighbours swapped) from `a` to `b`.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = Lower(a[i - 1]) == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
      if (i > 1 && j > 1 && Lower(a[i - 1]) == b[j - 2] && Lower(a[i - 2]) == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

bool LooksLikeOption(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return false;
  if (argument[1] == '-') return argument.size() > 2;
  const char c = Lower(argument[1]);
  return c >= 'a' && c <= 'z';
}

std::string NearestOption(std::string_view argument) {
  std::string_view word =
      argument.substr(std::min(argument.find_first_not_of('-'), argument.size()));
  word = word.substr(0, word.find('='));
  // A single letter is no word to compare: "-x" could be meant as anything.
  if (word.size() < 2) return "";
  std::string_view best;
  std::size_t best_distance = 0;
  bool tie = false;
  for (const OptionEntry& option : kOptionTable) {
    if (option.name.empty()) continue;
    std::size_t distance = EditDistance(word, option.name);
    // The start of one option's name: "--rec" for --recursive.
    if (word.size() >= 3 && word.size() < option.name.size() &&
        EditDistance(word, option.name.substr(0, word.size())) == 0) {
      distance = 1;
    }
    if (best.empty() || distance < best_distance) {
      best = option.name;
      best_distance = distance;
      tie = false;
    } else if (distance == best_distance) {
      tie = true;
    }
  }
  // Near: two edits at most, and fewer than half the letters of the word.
  if (tie || best_distance > 2 || 2 * best_distance >= word.size()) {
    return "";
  }
  return "--" + std::string(best);
}

std::string MisspeltOptionHint(std::string_view argument) {
  const std::string nearest = NearestOption(argument);
  std::string hint = "quelmor: " + std::string(argument) + " is no option; ";
  hint += nearest.empty() ? "quelmor --help lists the options" : "did you mean " + nearest + "?";
  return hint + "\n";
}

void HintAtMisspeltOption(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
    if (!LooksLikeOption(arguments[i]) || platform::PathExists(arguments[i])) continue;
    const std::string hint = WithPlatformLineEnds(MisspeltOptionHint(arguments[i]));
    platform::WriteStderr(hint.data(), hint.size());
    return;
  }
}

}  // namespace quelmor
