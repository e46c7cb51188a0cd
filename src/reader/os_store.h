#pragma once

#include <string>
#include <string_view>

// Writing a small file that must stay whole (the settings), so that a port adds one file.
namespace sablorin::os {

/** The file a path finally names once every symbolic link on it is followed. */
std::string FinalTarget(const std::string& path);

// An exclusive advisory lock for one writer of `path` at a time, among the copies of this
// program: held on the file's folder (or on the file where the folder cannot be opened).
class WriterLock {
 public:
  explicit WriterLock(const std::string& path);
  ~WriterLock();
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  int fd_ = -1;
};

/**
 * Makes `content` the whole of the file at `path` (no links followed here: pass the final
 * target). A file the user may not write, or with no write bit, is refused. Otherwise it
 * is replaced atomically by a flushed unnamed temporary; where that is not possible (the
 * folder takes no new file) or would change the file's identity (other hard links, another
 * owner) it is written in place, after the room for it was reserved. Temporaries that an
 * earlier, killed writer left are removed. False leaves the old content.
 */
bool StoreFile(const std::string& path, std::string_view content);

/** A file-size limit then fails a write with an error instead of ending the process. */
void IgnoreFileSizeSignal();

}  // namespace sablorin::os
