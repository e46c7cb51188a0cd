#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "reader/os_file.h"

// The folders that keep the program's own files (the settings, the places, the marks, the
// caches), so that a port adds one file.
namespace sablorin::os {

/** Why a folder or a file of the program's own is not used. */
enum class StoreRefusal {
  kNone,
  kMissing,         // the folder is not there, or could not be made
  kNotOwned,        // the folder belongs to another user
  kOthersMayWrite,  // another user may write the folder
  kLink,            // a symbolic link stands in the file's place
  kNotAFile,        // something other than a regular file or a folder stands there
  kUnknownContent,  // the file holds what this version does not know (another version's)
  kOther,           // no permission, an error of the system
};

/** What reading a file of a store folder gave. */
struct StoreRead {
  std::optional<std::string> content;          // nothing when the file could not be read
  StoreRefusal refusal = StoreRefusal::kNone;  // why not; kMissing when there is no file
};

/**
 * A folder of the program's own files, held open while it is used. Its files are read and
 * replaced by name within it and never through a symbolic link, so that a link planted in
 * it, or the folder swapped for another after the check, sends no write anywhere else.
 * Only a folder of the user's own that no other user may write is held.
 */
class StoreFolder {
 public:
  StoreFolder() = default;
  ~StoreFolder();
  StoreFolder(StoreFolder&& other) noexcept;
  StoreFolder& operator=(StoreFolder&& other) noexcept;

  /** `create`: a missing folder is made, with its missing parents, for the user alone. */
  static StoreFolder Open(const std::string& path, bool create);
  /** The folder `name` inside this one, held on the same terms; never through a link. */
  StoreFolder Inner(const std::string& name, bool create) const;

  bool held() const { return fd_ >= 0; }
  StoreRefusal refusal() const { return refusal_; }

  /** The whole file `name`. */
  StoreRead Read(const std::string& name) const;
  /** The stamp of the regular file `name`; nothing for a missing file, a link or another kind. */
  std::optional<FileStamp> Stamp(const std::string& name) const;

  /**
   * Makes `content` the whole of the file `name`. A file the user may not write, one with
   * no write bit, a link or anything but a regular file is refused. Otherwise the file is
   * replaced atomically by a flushed unnamed temporary; where that is not possible (the
   * folder takes no new file) or would change the file's identity (other hard links,
   * another owner) it is written in place, after the room for it was reserved.
   * Temporaries that an earlier, killed writer left are removed. False leaves the old
   * content.
   */
  bool Store(const std::string& name, std::string_view content) const;

 private:
  friend class WriterLock;
  int fd_ = -1;
  StoreRefusal refusal_ = StoreRefusal::kMissing;
};

/**
 * An exclusive advisory lock on a store folder, for one writer at a time among the copies
 * of this program. It is waited for at most `wait`: another copy that holds it long must
 * not stop this one.
 */
class WriterLock {
 public:
  WriterLock(const StoreFolder& folder, std::chrono::milliseconds wait);
  ~WriterLock();
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

/** A file-size limit then fails a write with an error instead of ending the process. */
void IgnoreFileSizeSignal();

}  // namespace sablorin::os
