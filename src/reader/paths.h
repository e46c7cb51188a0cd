#pragma once

#include <string>

// Paths are bytes with "/" between their parts, whatever encoding the names are in.
namespace sablorin {

/** The folder that holds `path`: "/" at the root, "." for a bare name. */
inline std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

/** The last part of `path`: its file name. */
inline std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace sablorin
