#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of setup.ini in the forms it takes: the program's bytes as they are, or UTF-16
// with a byte order mark (as another system's editor may leave it). In UTF-16 the program's
// texts are characters, and a path keeps every byte the file system gave it.
namespace sablorin {

struct SettingEntry {
  std::string section, key, value;
};

/** The value stored under the key in the file's bytes, as the program's bytes; nothing
 * when the file or the entry does not hold one. */
std::optional<std::string> LookUpSetting(std::string_view file, std::string_view section,
                                         std::string_view key);

/** The file's bytes with the entries stored, in the form the file had (nothing: a new
 * file); nothing when the file cannot be read or an entry has no form in it. */
std::optional<std::string> StoreSettings(const std::optional<std::string>& file,
                                         const std::vector<SettingEntry>& entries);

}  // namespace sablorin
