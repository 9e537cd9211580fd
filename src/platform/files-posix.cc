// POSIX side of the platform layer: opening, reading, writing, replacing and removing files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/descriptors-posix.h"
#include "platform/platform.h"

namespace quelmor::platform {

const std::string_view kLineEnd = "\n";

namespace {

int OpenRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool OpenModelFile(const std::string& path, File* file) {
  const int fd = OpenRetrying(path, O_RDONLY);
  if (fd == -1) return false;
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return false;
  }
  file->handle = fd;
  return true;
}

bool NamesSameFile(File file, const std::string& path) {
  struct stat opened;
  struct stat named;
  if (fstat(Fd(file), &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return SameFile(opened, named);
}

bool CreateOutputFile(const std::string& path, File* file) {
  const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd == -1) return false;
  file->handle = fd;
  return true;
}

bool OpenOutputFile(const std::string& path, File* file, bool* created) {
  // Only an open that creates the file exclusively says for certain that this run made it. A
  // few rounds cover a file that another process creates or removes meanwhile.
  for (int round = 0; round < 3; ++round) {
    int fd = OpenRetrying(path, O_WRONLY);
    if (fd != -1) {
      *created = false;
      file->handle = fd;
      return true;
    }
    if (errno != ENOENT) return false;
    fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd == -1 && errno == EEXIST) {
      // An exclusive create refuses a symbolic link even when its target is missing, which
      // the plain open above has just found: create the target through the link.
      struct stat link;
      if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) continue;
      fd = OpenRetrying(path, O_WRONLY | O_CREAT);
    }
    if (fd == -1) return false;
    *created = true;
    file->handle = fd;
    return true;
  }
  return false;
}

bool TruncateFile(File file) {
  struct stat info;
  if (fstat(Fd(file), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return true;
  int result;
  do {
    result = ftruncate(Fd(file), 0);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void DiscardCreatedFile(File file, const std::string& path) {
  // The name the file was created under is the path with every link resolved; it is removed
  // only while it still names the file that is open.
  struct stat opened;
  const bool known = fstat(Fd(file), &opened) == 0;
  char* resolved = realpath(path.c_str(), nullptr);
  close(Fd(file));
  if (resolved == nullptr) return;
  struct stat named;
  if (known && stat(resolved, &named) == 0 && SameFile(opened, named)) unlink(resolved);
  std::free(resolved);
}

bool SeekFile(File file, std::uint64_t offset) {
  return lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

std::int64_t ReadFile(File file, void* data, std::size_t size) {
  for (;;) {
    ssize_t got = read(Fd(file), data, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool WriteFile(File file, const void* data, std::size_t size) {
  return WriteAll(Fd(file), data, size);
}

bool CloseFile(File file) {
  // A close interrupted by a signal has still released the descriptor on Linux; trying again
  // could close a stranger's.
  return close(Fd(file)) == 0 || errno == EINTR;
}

File StandardInputFile() {
  return File{STDIN_FILENO};
}

std::string ListTextAsUtf8(std::string text) {
  return text;
}

bool CreateNewFile(const std::string& path, File* file, bool* existed) {
  const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL);
  *existed = fd == -1 && errno == EEXIST;
  if (fd == -1) return false;
  file->handle = fd;
  return true;
}

void TakePermissionsOf(const std::string& path, File file) {
  struct stat existing;
  if (stat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
  fchmod(static_cast<int>(file.handle), existing.st_mode & 07777);
}

bool RenameFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

}  // namespace quelmor::platform
