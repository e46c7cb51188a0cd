#pragma once

#include <string>
#include <string_view>
#include <vector>

// Paths are bytes with "/" between their parts, whatever encoding the names are in.
namespace sablorin {

/** The folder that holds `path`: "/" at the root, "." for a bare name. */
inline std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

/**
 * `path` made absolute from `folder` when it is relative, without "." parts and with each
 * ".." taking the part before it away, as a path typed in a terminal is meant.
 */
inline std::string AbsolutePath(const std::string& path, const std::string& folder) {
  if (path.empty()) return path;
  const std::string whole = path[0] == '/' ? path : folder + "/" + path;
  std::vector<std::string_view> parts;
  for (size_t start = 0; start <= whole.size();) {
    size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    const std::string_view part(whole.data() + start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string absolute;
  for (const std::string_view part : parts) absolute.append("/").append(part);
  return absolute.empty() ? "/" : absolute;
}

/** The last part of `path`: its file name. */
inline std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace sablorin
