/*
 * Reads a whole list into memory, converts its text and cuts it into paths, which reach the
 * caller's vector only once the last read has succeeded.
 */
#include "batch/file_list.h"

#include "platform/platform.h"

namespace quelmor {

std::vector<std::string> SplitFileList(std::string_view text, bool nul_separated) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const char separator = nul_separated ? '\0' : '\n';
  std::vector<std::string> paths;
  while (!text.empty()) {
    std::size_t end = text.find(separator);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = text.substr(0, end);
    if (!nul_separated && entry.ends_with('\r')) entry.remove_suffix(1);
    if (!entry.empty()) paths.emplace_back(entry);
    // The last entry may lack a separator: for a remaining "b" the end is 1, the whole size, and
    // removing 2 would overrun the view.
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return paths;
}

bool ReadFileList(const std::string& path, bool nul_separated, std::vector<std::string>* paths,
                  std::string* error) {
  platform::File file = platform::StandardInputFile();
  if (path != "-" && !platform::OpenModelFile(path, &file)) {
    *error = "--files-from " + path + ": cannot open the list";
    return false;
  }
  std::string text;
  char buffer[64 * 1024];
  std::int64_t got;
  while ((got = platform::ReadFile(file, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  // Closed before `got` is checked, so that a failed read leaves no list file open; standard
  // input, not opened here, stays open.
  if (path != "-") platform::CloseFile(file);
  if (got < 0) {
    *error = "--files-from " + path + ": cannot read the list";
    return false;
  }
  for (std::string& entry :
       SplitFileList(platform::ListTextAsUtf8(std::move(text)), nul_separated)) {
    paths->push_back(std::move(entry));
  }
  return true;
}

}  // namespace quelmor
