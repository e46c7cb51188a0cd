#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "reader/os_store.h"

namespace sablorin::os {
namespace {

constexpr char kTemporaryMark[] = ".sablorin-";
constexpr size_t kTemporarySuffixLength = 6;
constexpr int kTemporaryNameTries = 100;
// Larger files are none of the program's own: they are not read into memory.
constexpr off_t kLargestStoreFile = off_t{256} << 20;
constexpr auto kLockPollInterval = std::chrono::milliseconds(2);

// A group that only the user is in, named after the user: its members may write what
// the user alone may.
bool IsPrivateGroup(gid_t group) {
  std::vector<char> buffer(16384);
  passwd user{};
  passwd* user_found = nullptr;
  if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size() / 2, &user_found) != 0 ||
      !user_found || user.pw_gid != group) {
    return false;
  }
  ::group entry{};
  ::group* entry_found = nullptr;
  if (::getgrgid_r(group, &entry, buffer.data() + buffer.size() / 2, buffer.size() / 2,
                   &entry_found) != 0 ||
      !entry_found || std::string_view(entry.gr_name) != user.pw_name) {
    return false;
  }
  for (char** member = entry.gr_mem; member && *member; ++member) {
    if (std::string_view(*member) != user.pw_name) return false;
  }
  return true;
}

StoreRefusal TrustOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return StoreRefusal::kOther;
  if (!S_ISDIR(info.st_mode)) return StoreRefusal::kNotAFile;
  if (info.st_uid != ::geteuid()) return StoreRefusal::kNotOwned;
  if ((info.st_mode & S_IWOTH) != 0) return StoreRefusal::kOthersMayWrite;
  if ((info.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(info.st_gid)) {
    return StoreRefusal::kOthersMayWrite;
  }
  return StoreRefusal::kNone;
}

StoreRefusal RefusalOfOpen(int error) {
  switch (error) {
    case ENOENT:
      return StoreRefusal::kMissing;
    case ELOOP:
      return StoreRefusal::kLink;
    case ENOTDIR:
      return StoreRefusal::kNotAFile;
    default:
      return StoreRefusal::kOther;
  }
}

// Temporaries are hidden files named after the file they replace, so that a later writer
// can tell its own leftovers from anything else in the folder.
std::string TemporaryPrefix(const std::string& name) { return "." + name + kTemporaryMark; }

std::string RandomSuffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
  std::string suffix;
  for (size_t i = 0; i < kTemporarySuffixLength; ++i) suffix += kLetters[pick(generator)];
  return suffix;
}

void RemoveLeftoverTemporaries(int folder, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return;
  }
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string found = entry->d_name;
    if (found.size() == prefix.size() + kTemporarySuffixLength && found.rfind(prefix, 0) == 0) {
      leftovers.push_back(found);
    }
  }
  ::closedir(dir);
  for (const std::string& leftover : leftovers) ::unlinkat(folder, leftover.c_str(), 0);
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

// Gives the unnamed file open as `fd` a free name in the folder that starts with `prefix`;
// "" if it cannot be named here (no /proc).
std::string NameUnnamedFile(int folder, int fd, const std::string& prefix) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    std::string name = prefix + RandomSuffix();
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return name;
    }
    if (errno != EEXIST) return "";
  }
  return "";
}

// A flushed temporary holding `content`, given a name in the folder. An unnamed file is
// named only once it is whole, so that a writer killed before then leaves nothing behind.
Temporary WriteTemporary(int folder, const std::string& name, std::string_view content,
                         mode_t mode) {
  const std::string prefix = TemporaryPrefix(name);
  if (const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); fd >= 0) {
    const bool whole = WriteAndFlush(fd, content, mode);
    const std::string named = whole ? NameUnnamedFile(folder, fd, prefix) : "";
    const bool closed = ::close(fd) == 0;
    if (!whole || (!closed && !named.empty())) {
      if (!named.empty()) ::unlinkat(folder, named.c_str(), 0);
      return {true, ""};
    }
    if (!named.empty()) return {true, named};
    // It cannot be named here: a named temporary instead.
  }
  for (int tries = 0; tries < kTemporaryNameTries; ++tries) {
    const std::string named = prefix + RandomSuffix();
    const int fd =
        ::openat(folder, named.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {};
    const bool whole = WriteAndFlush(fd, content, mode);
    if (::close(fd) != 0 || !whole) {
      ::unlinkat(folder, named.c_str(), 0);
      return {true, ""};
    }
    return {true, named};
  }
  return {};
}

bool WithinFileSizeLimit(size_t size) {
  rlimit limit{};
  return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         size <= limit.rlim_cur;
}

// The fallback where no new file can be made: the room is reserved first, so that a full
// disk or a size limit refuses the write before a byte of the old content changes. Only
// the very file that was looked at is written.
bool WriteInPlace(int folder, const std::string& name, const struct stat& looked_at,
                  std::string_view content) {
  if (!WithinFileSizeLimit(content.size())) return false;
  const int fd =
      ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == looked_at.st_dev &&
            info.st_ino == looked_at.st_ino;
  const auto size = static_cast<off_t>(content.size());
  if (ok && size > info.st_size) {
    const int reserved = ::posix_fallocate(fd, 0, size);
    ok = reserved == 0 || reserved == EOPNOTSUPP || reserved == EINVAL;
  }
  ok = ok && WriteAllAt(fd, content) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

// A name within the folder: one part, never "." or "..".
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

StoreFolder::~StoreFolder() {
  if (fd_ >= 0) ::close(fd_);
}

StoreFolder::StoreFolder(StoreFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), refusal_(other.refusal_) {}

StoreFolder& StoreFolder::operator=(StoreFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    refusal_ = other.refusal_;
  }
  return *this;
}

StoreFolder StoreFolder::Open(const std::string& path, bool create) {
  StoreFolder folder;
  if (path.empty() || path.find('\0') != std::string::npos) return folder;
  if (create) MakeFolders(path);
  // Links on the way to the folder are the user's own set-up: the folder reached is checked.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    folder.refusal_ = RefusalOfOpen(errno);
    return folder;
  }
  folder.refusal_ = TrustOf(fd);
  if (folder.refusal_ == StoreRefusal::kNone) {
    folder.fd_ = fd;
  } else {
    ::close(fd);
  }
  return folder;
}

StoreFolder StoreFolder::Inner(const std::string& name, bool create) const {
  StoreFolder inner;
  inner.refusal_ = refusal_;
  if (fd_ < 0) return inner;
  if (!IsPlainName(name)) {
    inner.refusal_ = StoreRefusal::kOther;
    return inner;
  }
  if (create) ::mkdirat(fd_, name.c_str(), 0700);
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    struct stat info {};
    const bool link = errno != ENOENT &&
                      ::fstatat(fd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(info.st_mode);
    inner.refusal_ = link ? StoreRefusal::kLink : RefusalOfOpen(errno);
    return inner;
  }
  inner.refusal_ = TrustOf(fd);
  if (inner.refusal_ == StoreRefusal::kNone) {
    inner.fd_ = fd;
  } else {
    ::close(fd);
  }
  return inner;
}

StoreRead StoreFolder::Read(const std::string& name) const {
  StoreRead result;
  if (fd_ < 0 || !IsPlainName(name)) {
    result.refusal = fd_ < 0 ? refusal_ : StoreRefusal::kOther;
    return result;
  }
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused below.
  const int fd =
      ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.refusal = RefusalOfOpen(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestStoreFile) {
    result.refusal = S_ISREG(info.st_mode) ? StoreRefusal::kOther : StoreRefusal::kNotAFile;
    ::close(fd);
    return result;
  }
  std::string content;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || content.size() + static_cast<size_t>(std::max<ssize_t>(n, 0)) >
                     static_cast<size_t>(kLargestStoreFile)) {
      ::close(fd);
      result.refusal = StoreRefusal::kOther;
      return result;
    }
    if (n == 0) break;
    content.append(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  result.content = std::move(content);
  return result;
}

std::optional<FileStamp> StoreFolder::Stamp(const std::string& name) const {
  if (fd_ < 0 || !IsPlainName(name)) return std::nullopt;
  const int fd = ::openat(fd_, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<FileStamp> stamp;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) stamp = StampOfOpen(fd);
  ::close(fd);
  return stamp;
}

bool StoreFolder::Store(const std::string& name, std::string_view content) const {
  if (fd_ < 0 || !IsPlainName(name)) return false;
  struct stat old {};
  const bool exists = ::fstatat(fd_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return false;
  mode_t mode = NewFileMode();
  bool in_place = false;
  if (exists) {
    // A link stays what it is, and so does whatever it names.
    if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0) return false;
    if (::faccessat(fd_, name.c_str(), W_OK, 0) != 0) return false;
    mode = old.st_mode & 07777;
    // Replacing would cut the file off from its other names, or make it ours.
    in_place = old.st_nlink > 1 || old.st_uid != ::geteuid();
  }
  RemoveLeftoverTemporaries(fd_, name);
  if (!in_place) {
    const Temporary temporary = WriteTemporary(fd_, name, content, mode);
    if (temporary.created) {
      // A temporary that could not be written whole (a full disk) says the same of
      // the file itself: keep the old content rather than try in place.
      if (temporary.name.empty()) return false;
      if (::renameat(fd_, temporary.name.c_str(), fd_, name.c_str()) == 0) return true;
      ::unlinkat(fd_, temporary.name.c_str(), 0);
      return false;
    }
    if (!exists) return false;
  }
  return WriteInPlace(fd_, name, old, content);
}

WriterLock::WriterLock(const StoreFolder& folder, std::chrono::milliseconds wait) {
  if (folder.fd_ < 0) return;
  // A description of its own, so that the lock is this object's alone.
  const int fd = ::openat(folder.fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const auto give_up = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if ((errno != EWOULDBLOCK && errno != EINTR) || now >= give_up) break;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kLockPollInterval, give_up - now));
  }
  ::close(fd);
}

WriterLock::~WriterLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace sablorin::os
