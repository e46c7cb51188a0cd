#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "reader/os_store.h"
#include "reader/paths.h"

namespace sablorin::os {
namespace {

constexpr int kMostLinksFollowed = 40;
constexpr char kTemporaryMark[] = ".sablorin-";
constexpr size_t kTemporarySuffixLength = 6;

// Temporaries are hidden files named after the file they replace, so that a later writer
// can tell its own leftovers from anything else in the folder.
std::string TemporaryPrefix(const std::string& path) {
  std::string prefix = ".";
  prefix += NameOf(path);
  prefix += kTemporaryMark;
  return prefix;
}

std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
  std::string suffix;
  for (size_t i = 0; i < kTemporarySuffixLength; ++i) suffix += kLetters[pick(generator)];
  return suffix;
}

void RemoveLeftoverTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = TemporaryPrefix(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() == prefix.size() + kTemporarySuffixLength && name.rfind(prefix, 0) == 0) {
      leftovers.push_back(folder + "/" + name);
    }
  }
  ::closedir(dir);
  for (const std::string& leftover : leftovers) ::unlink(leftover.c_str());
}

bool WriteAllAt(int fd, std::string_view content) {
  off_t offset = 0;
  while (!content.empty()) {
    const ssize_t written = ::pwrite(fd, content.data(), content.size(), offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<size_t>(written));
    offset += written;
  }
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

struct Temporary {
  bool created = false;  // false: the folder takes no new file
  std::string name;      // "" when it could not be written whole
};

bool WriteAndFlush(int fd, std::string_view content, mode_t mode) {
  return ::fchmod(fd, mode) == 0 && WriteAllAt(fd, content) && ::fsync(fd) == 0;
}

// Gives the unnamed file open as `fd` a free name that starts with `prefix`; "" if it
// cannot be named here (no /proc).
std::string NameUnnamedFile(int fd, const std::string& prefix) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (;;) {
    std::string name = prefix + RandomSuffix();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return name;
    }
    if (errno != EEXIST) return "";
  }
}

// A flushed temporary holding `content`, given a name beside `path`. An unnamed file is
// named only once it is whole, so that a writer killed before then leaves nothing behind.
Temporary WriteTemporary(const std::string& path, std::string_view content, mode_t mode) {
  const std::string folder = FolderOf(path);
  const std::string prefix = folder + "/" + TemporaryPrefix(path);
  if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); fd >= 0) {
    const bool whole = WriteAndFlush(fd, content, mode);
    const std::string name = whole ? NameUnnamedFile(fd, prefix) : "";
    const bool closed = ::close(fd) == 0;
    if (!whole || (!closed && !name.empty())) {
      if (!name.empty()) ::unlink(name.c_str());
      return {true, ""};
    }
    if (!name.empty()) return {true, name};
    // It cannot be named here: a named temporary instead.
  }
  std::string name = prefix + "XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  const bool whole = WriteAndFlush(fd, content, mode);
  if (::close(fd) != 0 || !whole) {
    ::unlink(name.c_str());
    return {true, ""};
  }
  return {true, name};
}

bool WithinFileSizeLimit(size_t size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         size <= limit.rlim_cur;
}

// The fallback where no new file can be made: the room is reserved first, so that a full
// disk or a size limit refuses the write before a byte of the old content changes.
bool WriteInPlace(const std::string& path, std::string_view content) {
  if (!WithinFileSizeLimit(content.size())) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  const auto size = static_cast<off_t>(content.size());
  if (ok && size > info.st_size) {
    const int reserved = ::posix_fallocate(fd, 0, size);
    ok = reserved == 0 || reserved == EOPNOTSUPP || reserved == EINVAL;
  }
  ok = ok && WriteAllAt(fd, content) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

std::string FinalTarget(const std::string& path) {
  std::string target = path;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    std::vector<char> buffer(static_cast<size_t>(info.st_size) + 1);
    const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<size_t>(n) >= buffer.size()) return target;
    const std::string link(buffer.data(), static_cast<size_t>(n));
    target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
  }
  return target;
}

WriterLock::WriterLock(const std::string& path) {
  fd_ = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return;  // nothing to lock on: nothing could be written either
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

WriterLock::~WriterLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

bool StoreFile(const std::string& path, std::string_view content) {
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  mode_t mode = NewFileMode();
  bool in_place = false;
  if (exists) {
    if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0) return false;
    if (::access(path.c_str(), W_OK) != 0) return false;
    mode = old.st_mode & 07777;
    // Replacing would cut the file off from its other names, or make it ours.
    in_place = old.st_nlink > 1 || old.st_uid != ::geteuid();
  }
  RemoveLeftoverTemporaries(path);
  if (!in_place) {
    const Temporary temporary = WriteTemporary(path, content, mode);
    if (temporary.created) {
      // A temporary that could not be written whole (a full disk) says the same of
      // the file itself: keep the old content rather than try in place.
      if (temporary.name.empty()) return false;
      if (::rename(temporary.name.c_str(), path.c_str()) == 0) return true;
      ::unlink(temporary.name.c_str());
      return false;
    }
    if (!exists) return false;
  }
  return WriteInPlace(path, content);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace sablorin::os
