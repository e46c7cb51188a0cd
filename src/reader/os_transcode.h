#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sablorin::os {

/** The bytes in encoding `to` (an iconv name); nothing when any byte does not convert. */
std::optional<std::string> Transcode(std::string_view bytes, const char* from, const char* to);

}  // namespace sablorin::os
