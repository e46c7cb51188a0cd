#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The encodings a book may be in, and how the reader tells which one a book uses. Texts
// stay in the book's encoding; only what is shown or printed is converted.
namespace sablorin {

enum class TextEncoding { kGb18030, kBig5, kUtf8, kUtf16Le, kUtf16Be };

inline constexpr TextEncoding kAllEncodings[] = {TextEncoding::kGb18030, TextEncoding::kBig5,
                                                 TextEncoding::kUtf8, TextEncoding::kUtf16Le,
                                                 TextEncoding::kUtf16Be};

/** "GB18030", "Big5", "UTF-8", "UTF-16LE" or "UTF-16BE": what the reader prints and stores. */
std::string_view EncodingName(TextEncoding encoding);
/** The encoding of a stored or typed name (case is ignored); nothing for another name. */
std::optional<TextEncoding> EncodingNamed(std::string_view name);

/** The name iconv knows the encoding by. */
const char* IconvName(TextEncoding encoding);

/** Bytes per code unit: 2 for UTF-16, else 1. */
constexpr int UnitSize(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be ? 2 : 1;
}

/** A line break in the encoding ("\r\n" as its code units). */
std::string_view LineBreak(TextEncoding encoding);

/** Decides from the book's first bytes (up to 64 KiB) and samples from further in, each
 * sample taken at an even offset. */
TextEncoding DetectEncoding(std::string_view start, std::span<const std::string_view> samples);

/** The encoding of the open file, from samples at its start, middle and end. */
TextEncoding DetectFileEncoding(int handle);

/** The text converted to UTF-8; bytes that do not convert become U+FFFD. */
std::string ToUtf8(std::string_view bytes, TextEncoding encoding);
/** UTF-8 text in the encoding; nothing when a character has no form in it. */
std::optional<std::string> FromUtf8(std::string_view text, TextEncoding encoding);

}  // namespace sablorin
