#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reader/chapter_choice.h"
#include "reader/chapter_pattern.h"
#include "reader/encoding.h"

// Finding a book's chapter headings in one pass over its bytes. Lines are looked at in the
// book's own encoding; only the few that could be headings are decoded.
namespace sablorin {

/** Reads the open file from the start; `report(bytes_done, found_so_far)` now and then, and
 * false from it stops the scan. False when the file could not be read or the scan stopped.
 * Lines that `rule`, the reader's own, matches are headings whatever they look like. */
bool ScanHeadings(int handle, TextEncoding encoding,
                  const std::function<bool(int64_t, const std::vector<HeadingFound>&)>& report,
                  std::vector<HeadingFound>& found, const LinePattern* rule = nullptr);

/** The same over the lines that start in [from, to); `from` must be a line start. Sets
 * `text_lines` to the non-blank lines read, by which a later range's counts go on. */
bool ScanRange(int handle, TextEncoding encoding, int64_t from, int64_t to,
               const std::function<bool(int64_t, const std::vector<HeadingFound>&)>& report,
               std::vector<HeadingFound>& found, int64_t& text_lines,
               const LinePattern* rule = nullptr);

/** The first line start after `offset`; -1 when no line starts after it. */
int64_t LineStartAfter(int handle, TextEncoding encoding, int64_t offset);

/** The whole scan at once, for the command line; false when the file cannot be read. */
bool FindChapters(int handle, TextEncoding encoding, std::vector<Chapter>& chapters,
                  const LinePattern* rule = nullptr);

}  // namespace sablorin
