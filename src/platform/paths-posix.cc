// POSIX side of the platform layer: what a path names, folders and their listing, links.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/system_error_text.h"

namespace quelmor::platform {

const std::string_view kPathSeparators = "/";
const bool kPathsIgnoreCase = false;

std::vector<std::string> ExpandBatchArgument(const std::string& argument) {
  return {argument};
}

bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

PathInfo QueryPath(const std::string& path) {
  PathInfo info;
  struct stat link;
  if (lstat(path.c_str(), &link) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) info.problem = LastErrorText();
    return info;
  }
  info.isLink = S_ISLNK(link.st_mode);
  struct stat target = link;
  if (info.isLink && stat(path.c_str(), &target) != 0) {
    info.kind = PathKind::kOther;  // a link to nothing, or to what cannot be reached
    info.problem = LastErrorText();
    return info;
  }
  info.kind = S_ISREG(target.st_mode)   ? PathKind::kFile
              : S_ISDIR(target.st_mode) ? PathKind::kFolder
                                        : PathKind::kOther;
  info.readOnly = info.kind == PathKind::kFile && access(path.c_str(), W_OK) != 0;
  info.size = static_cast<std::uint64_t>(target.st_size);
  info.device = static_cast<std::uint64_t>(target.st_dev);
  info.fileId = static_cast<std::uint64_t>(target.st_ino);
  info.modifiedSeconds = static_cast<std::int64_t>(target.st_mtime);
  return info;
}

bool ListFolder(const std::string& path, std::vector<std::string>* names) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return false;
  names->clear();
  while (const dirent* entry = readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
  closedir(folder);
  return true;
}

namespace {

// The path with its folder's links resolved (a folder reached through a link to it is one
// folder, whatever its spellings); as it is when the folder cannot be resolved.
std::string InResolvedFolder(const std::string& path) {
  const std::size_t name_start = path.find_last_of('/') + 1;
  const std::string folder = name_start == 0 ? std::string(".") : path.substr(0, name_start);
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string in_folder = resolved;
  std::free(resolved);
  if (in_folder.back() != '/') in_folder.push_back('/');
  return in_folder + path.substr(name_start);
}

}  // namespace

std::string LinkedPath(const std::string& path) {
  // As many links as the system itself follows before it gives up (ELOOP).
  constexpr int kMaxLinks = 40;
  std::string current = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return InResolvedFolder(current);
    }
    std::string target(static_cast<std::size_t>(info.st_size) + 256, '\0');
    const ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
    target.resize(static_cast<std::size_t>(length));
    const std::size_t folder_end = current.find_last_of('/');
    if (target.empty() || target[0] == '/' || folder_end == std::string::npos) {
      current = target;
    } else {
      current = current.substr(0, folder_end + 1) + target;
    }
  }
  return current;
}

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) return path;
  std::string absolute = here;
  std::free(here);
  if (absolute.back() != '/') absolute.push_back('/');
  return absolute + path;
}

bool MakeFolders(const std::string& path) {
  // Each parent in turn, so that a folder made meanwhile by someone else is no failure.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  return QueryPath(path).kind == PathKind::kFolder;
}

}  // namespace quelmor::platform
