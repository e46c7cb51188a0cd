#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "reader/os_file.h"
#include "reader/paths.h"
#include "reader/settings_location.h"

namespace sablorin::os {
namespace {

OpenError Classify(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return OpenError::kNotFound;
    case EACCES:
    case EPERM:
      return OpenError::kNoPermission;
    case EISDIR:
      return OpenError::kDirectory;
    case ENXIO:  // a socket, or a device without its driver
    case ENODEV:
      return OpenError::kNotRegularFile;
    default:
      return OpenError::kOther;
  }
}

}  // namespace

OpenResult OpenForReading(const std::string& path) {
  OpenResult result;
  if (path.empty() || path.find('\0') != std::string::npos) {
    result.error = OpenError::kNotFound;
    result.system_error = ENOENT;
    return result;
  }
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it is refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    result.system_error = errno;
    result.error = Classify(errno);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const bool directory = S_ISDIR(info.st_mode);
    ::close(fd);
    result.error = directory ? OpenError::kDirectory : OpenError::kNotRegularFile;
    result.system_error = directory ? EISDIR : EINVAL;
    return result;
  }
  result.handle = fd;
  return result;
}

std::string SystemErrorText(int code) { return std::strerror(code); }

std::string PathAsUtf8(const std::string& path) { return path; }

int64_t ReadAt(int handle, char* buffer, size_t size, int64_t offset) {
  for (;;) {
    const ssize_t n = ::pread(handle, buffer, size, static_cast<off_t>(offset));
    if (n >= 0 || errno != EINTR) return n;
  }
}

int64_t FileSize(int handle) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

void Close(int handle) { ::close(handle); }

int Duplicate(int handle) { return ::fcntl(handle, F_DUPFD_CLOEXEC, 0); }

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

namespace {

FileStamp StampFrom(const struct stat& info) {
  return FileStamp{
      static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
      static_cast<int64_t>(info.st_size),
      static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
      static_cast<int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return StampFrom(info);
}

std::optional<FileStamp> StampOfOpen(int handle) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return std::nullopt;
  return StampFrom(info);
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = entry->d_type == DT_DIR;
    bool is_file = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      if (::stat((folder + "/" + name).c_str(), &info) == 0) {
        is_folder = S_ISDIR(info.st_mode);
        is_file = S_ISREG(info.st_mode);
      }
    }
    entries.push_back({name, is_folder, is_file});
  }
  ::closedir(dir);
  return entries;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

std::string HomeFolder() {
  // A relative HOME would put the user's files wherever the program happens to run.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  const passwd* entry = ::getpwuid(::geteuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string UserConfigFolder() {
  return XdgUserFolder(std::getenv("XDG_CONFIG_HOME"), HomeFolder(), ".config");
}

// A cache may be lost at any time.
std::string UserCacheFolder() {
  return XdgUserFolder(std::getenv("XDG_CACHE_HOME"), HomeFolder(), ".cache");
}

bool InSystemFolder(const std::string& folder) {
  static constexpr const char* kSystemFolders[] = {"/usr",   "/bin",   "/sbin",   "/lib",
                                                   "/lib32", "/lib64", "/libx32", "/opt",
                                                   "/etc",   "/var",   "/snap",   "/boot"};
  for (const std::string prefix : kSystemFolders) {
    if (folder == prefix || folder.rfind(prefix + "/", 0) == 0) return true;
  }
  return false;
}

bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) {
    return false;
  }
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ChangeDirectory(const std::string& directory) {
  return ::chdir(directory.empty() ? "/" : directory.c_str()) == 0;
}

std::string CurrentDirectory() {
  std::string directory(256, '\0');
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) return "";
    directory.resize(directory.size() * 2);
  }
  directory.resize(std::strlen(directory.c_str()));
  return directory;
}

std::string FullPath(const std::string& path) { return AbsolutePath(path, CurrentDirectory()); }

}  // namespace sablorin::os
