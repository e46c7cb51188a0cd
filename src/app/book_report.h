#pragma once

#include <cstdio>
#include <string>

// What the command line prints about a book without opening a window.
namespace sablorin {

/** The book's encoding, one line; 2 with a message on `errors` when it cannot be read. */
int PrintEncoding(const std::string& path, std::FILE* out, std::FILE* errors);
/** One line per chapter heading: byte offset, a tab, the heading in UTF-8. */
int PrintChapters(const std::string& path, std::FILE* out, std::FILE* errors);

}  // namespace sablorin
