#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Find (Ctrl+F, F3, Shift+F3) and go to (Ctrl+G): both show the page from the line that
// holds what was sought, as a page turn.
namespace sablorin {

void FindRequested();
void FindNextRequested();
void FindPreviousRequested();
void GoToRequested();

/** The byte offset a go-to text names in a book of `size` bytes: "50%", "50.5％" or a byte
 * offset such as "1048576"; nothing for another text or a place past the book's end. */
std::optional<int64_t> GoToTarget(const std::string& text, int64_t size);

}  // namespace sablorin
