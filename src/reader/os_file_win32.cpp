#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "reader/os_file.h"
#include "reader/os_win32.h"

namespace sablorin::os {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

OpenError Classify(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return OpenError::kNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return OpenError::kNoPermission;
    default:
      return OpenError::kOther;
  }
}

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD flags = 0) {
  return CreateFileA(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The folder with "/" between its parts, as the core joins them.
std::string WithSlashes(std::string path) {
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '\\') {
      path[i] = '/';
    }
  }
  return path;
}

int64_t FileTimeNs(const FILETIME& time) {
  const uint64_t ticks = static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
  return static_cast<int64_t>(ticks) * 100;
}

}  // namespace

size_t LastSeparator(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == '\\' || path[i] == '/') {
      last = i;
    }
  }
  return last;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const size_t last = LastSeparator(folder);
  return last == folder.size() - 1 ? folder + name : folder + "\\" + name;
}

std::wstring WideOf(const std::string& text) {
  if (text.empty()) return L"";
  const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                    static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), n);
  }
  return wide;
}

namespace {

std::string Utf8Of(std::wstring_view text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

}  // namespace

std::string PathAsUtf8(const std::string& path) {
  const std::wstring wide = WideOf(path);
  return wide.empty() ? path : Utf8Of(wide);
}

std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = "error " + std::to_string(code);
  if (n && text) message = Utf8Of(std::wstring_view(text, n));
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

namespace {

// CON, NUL, COM1 and the like name a device in any folder and with any extension.
bool NamesADevice(const std::string& path) {
  const size_t last = path.find_last_of("/\\:");
  std::string stem = path.substr(last == std::string::npos ? 0 : last + 1);
  stem = stem.substr(0, stem.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$") {
    return true;
  }
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

OpenResult OpenForReading(const std::string& path) {
  OpenResult result;
  if (path.empty() || path.find('\0') != std::string::npos) {
    result.error = OpenError::kNotFound;
    result.system_error = ERROR_FILE_NOT_FOUND;
    return result;
  }
  if (NamesADevice(path)) {
    result.error = OpenError::kNotRegularFile;
    result.system_error = ERROR_INVALID_FUNCTION;
    return result;
  }
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    result.error = OpenError::kDirectory;
    result.system_error = ERROR_DIRECTORY;
    return result;
  }
  const HANDLE file = OpenExisting(path, GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE) {
    result.system_error = static_cast<int>(GetLastError());
    result.error = Classify(GetLastError());
    return result;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    result.error = OpenError::kNotRegularFile;
    result.system_error = ERROR_INVALID_FUNCTION;
    return result;
  }
  result.handle = NumberOf(file);
  return result;
}

int64_t ReadAt(int handle, char* buffer, size_t size, int64_t offset) {
  // Each read names its own offset, so threads reading the same book do not meet.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  const DWORD wanted = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
  DWORD n = 0;
  if (ReadFile(HandleOf(handle), buffer, wanted, &n, &at)) return n;
  return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

int64_t FileSize(int handle) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(HandleOf(handle), &size) ? size.QuadPart : -1;
}

void Close(int handle) { CloseHandle(HandleOf(handle)); }

int Duplicate(int handle) {
  HANDLE copy = nullptr;
  const HANDLE self = GetCurrentProcess();
  if (!DuplicateHandle(self, HandleOf(handle), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return -1;
  }
  return NumberOf(copy);
}

std::string ExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return "";
    if (n < buffer.size()) return WithSlashes(std::string(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

namespace {

std::optional<FileStamp> StampOfHandle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  // The change time, which no program can set back, is known only to the newer call.
  FILE_BASIC_INFO times{};
  const int64_t changed_ns = GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times)
                                 ? times.ChangeTime.QuadPart * 100
                                 : 0;
  return FileStamp{
      info.dwVolumeSerialNumber,
      static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
      static_cast<int64_t>(static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow),
      FileTimeNs(info.ftLastWriteTime), changed_ns};
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  // Backup semantics let a folder be opened too, as stat does.
  const HANDLE file = OpenExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileStamp> stamp = StampOfHandle(file);
  CloseHandle(file);
  return stamp;
}

std::optional<FileStamp> StampOfOpen(int handle) { return StampOfHandle(HandleOf(handle)); }

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(JoinPath(folder, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A device has no entry in a folder: anything else that is no folder is a file.
    entries.push_back({name, folder, !folder});
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return entries;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MayWrite(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // Rights on a folder are best learnt by making a file there, which goes with its handle.
    const std::string probe =
        JoinPath(path, ".sablorin-probe-" + std::to_string(GetCurrentProcessId()));
    const HANDLE file = CreateFileA(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) return false;
  const HANDLE file = OpenExisting(path, GENERIC_WRITE);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::string HomeFolder() { return WithSlashes(Environment("USERPROFILE")); }

std::string UserConfigFolder() {
  const std::string app_data = Environment("APPDATA");
  return app_data.empty() ? "" : WithSlashes(app_data) + "/Sablorin";
}

std::string UserCacheFolder() {
  std::string local = Environment("LOCALAPPDATA");
  if (local.empty()) local = Environment("APPDATA");
  return local.empty() ? "" : WithSlashes(local) + "/Sablorin/cache";
}

bool InSystemFolder(const std::string& folder) {
  const std::string path = WithSlashes(folder);
  for (const char* name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "SystemRoot"}) {
    const std::string system = WithSlashes(Environment(name));
    if (system.empty() || path.size() < system.size()) continue;
    const bool inside = path.size() == system.size() || path[system.size()] == '/';
    if (inside && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(),
                                 static_cast<int>(system.size()), system.c_str(),
                                 static_cast<int>(system.size())) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t last = LastSeparator(folder);
  // A drive ("C:") or the root needs no making.
  if (last != std::string::npos && last > 0 && folder[last - 1] != ':' &&
      !MakeFolders(folder.substr(0, last))) {
    return false;
  }
  return CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool ChangeDirectory(const std::string& directory) {
  // "C:" alone names the drive's current folder: a program at a drive's root means the root.
  std::string path = directory.empty() ? "\\" : directory;
  if (path.back() == ':') path += '\\';
  return SetCurrentDirectoryA(path.c_str()) != 0;
}

std::string CurrentDirectory() {
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string directory(size, '\0');
  const DWORD n = GetCurrentDirectoryA(size, directory.data());
  directory.resize(n < size ? n : 0);
  return directory;
}

std::string FullPath(const std::string& path) {
  if (path.empty()) return path;
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  std::string full(size, '\0');
  const DWORD n = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return path;
  full.resize(n);
  return full;
}

}  // namespace sablorin::os
