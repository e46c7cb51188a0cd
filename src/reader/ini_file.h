#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text of an initialization file: "[section]" header lines and "key=value" lines.
// Names match without regard to ASCII case, blanks around names and values do not count,
// and one pair of matching quotes around a value is not part of it. Lines the reader
// does not understand are kept as they stand whenever the file is rewritten.
namespace sablorin {

/** The value under `key` in the first section named `section`, if there is one. */
std::optional<std::string> IniLookup(std::string_view content, std::string_view section,
                                     std::string_view key);

/** Whether `IniStore` can store these names and value so that they read back. */
bool IniCanStore(std::string_view section, std::string_view key, std::string_view value);

/** `content` with the value stored; every other line stays as it was. */
std::string IniStore(std::string_view content, std::string_view section, std::string_view key,
                     std::string_view value);

}  // namespace sablorin
