#pragma once

#include <cstdio>
#include <string>

namespace sablorin::testing {

/** A book of numbered lines "L0001" .. with CR LF: 7 bytes a line, 4200 bytes a page. */
inline std::string NumberedBook(int lines) {
  std::string book;
  char line[16];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(line, sizeof(line), "L%04d\r\n", i);
    book += line;
  }
  return book;
}

}  // namespace sablorin::testing
