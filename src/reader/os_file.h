#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The little the reader needs from the operating system, so that a port adds one file.
namespace sablorin::os {

enum class OpenError { kNone, kNotFound, kNoPermission, kDirectory, kNotRegularFile, kOther };

struct OpenResult {
  int handle = -1;  // -1 when the open failed
  OpenError error = OpenError::kNone;
  int system_error = 0;  // the system's code for the message (errno, or GetLastError)
};

/** The system's own words for a code of OpenResult::system_error, as UTF-8 (on Linux, the
 * locale's words, UTF-8 on a desktop). */
std::string SystemErrorText(int code);

/** A path's bytes as UTF-8, for a message: on Windows a path is in the system's code page. */
std::string PathAsUtf8(const std::string& path);

/** Opens an existing regular file for reading only; never blocks (FIFOs are refused). */
OpenResult OpenForReading(const std::string& path);

/** Reads up to `size` bytes at `offset` in one call; -1 on failure. */
int64_t ReadAt(int handle, char* buffer, size_t size, int64_t offset);

/** The file's size in bytes; -1 on failure. */
int64_t FileSize(int handle);

void Close(int handle);

/** Another handle on the very file `handle` reads, which stays that file when its path names
 * another since; -1 on failure. */
int Duplicate(int handle);

/** The running program's own full path, "/" between its parts; "" if the system does not tell. */
std::string ExecutablePath();

/** What tells one version of a file from another: a replaced or rewritten file differs,
 * also when its modification time was set back (the change time cannot be). */
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0, modified_ns = 0, changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

/** The file's stamp; nothing when it does not exist. */
std::optional<FileStamp> StampOf(const std::string& path);
/** The stamp of an open file. */
std::optional<FileStamp> StampOfOpen(int handle);

struct FolderEntry {
  std::string name;  // the bytes the file system holds, whatever their encoding
  bool folder = false;
  bool file = false;  // a regular file; neither for a device, a FIFO or a dangling link
};

/** The entries of a folder but "." and "..", links followed; nothing when it cannot be read. */
std::vector<FolderEntry> ListFolder(const std::string& folder);

/** Whether `path` names a folder (links followed). */
bool IsFolder(const std::string& path);

/** Whether the user may write the existing file or folder at `path`. */
bool MayWrite(const std::string& path);

/** The user's home folder: $HOME when it is a full path, else the password database's; ""
 * if neither says. */
std::string HomeFolder();

/** Where the user's own settings of this program go; "" when the system names no place. */
std::string UserConfigFolder();

/** Where this program may cache what it can make again; "" when the system names none. */
std::string UserCacheFolder();

/** Whether `folder` lies where the system's installed programs live. */
bool InSystemFolder(const std::string& folder);

/** Creates the folder and any missing parent, for the user alone; true if it exists. */
bool MakeFolders(const std::string& folder);

/** Makes `directory` the current directory. */
bool ChangeDirectory(const std::string& directory);

/** The current directory; "" when the system cannot tell. */
std::string CurrentDirectory();

/** `path` made absolute from the current directory, as a path typed in a terminal is meant;
 * "" stays "". */
std::string FullPath(const std::string& path);

}  // namespace sablorin::os
