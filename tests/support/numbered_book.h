#pragma once

#include <cstdio>
#include <string>

namespace sablorin::testing {

/** A book of numbered lines "L0001" .. with CR LF: 7 bytes a line, 4200 bytes a page.
 * Books of other letters are other books; of one letter, longer versions of each other. */
inline std::string NumberedBook(int lines, char letter = 'L') {
  std::string book;
  char line[16];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(line, sizeof(line), "%c%04d\r\n", letter, i);
    book += line;
  }
  return book;
}

}  // namespace sablorin::testing
