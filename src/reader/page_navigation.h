#pragma once

#include <cstdint>

// Page navigation: the handlers of the three buttons and the page loader they share.
namespace sablorin {

/** Line reads per page. */
inline constexpr int32_t kPageLineCount = 600;

inline int32_t BookHandle = 0;    // the book opened last; 0 for none
inline int32_t LinesRead = 0;     // reads done by the page load under way
inline int32_t LastPosition = 0;  // the offset just past the page on display
inline int32_t NextClickCount = 0;

void ChooseBookClicked();
void NextPageClicked();
void PreviousPageClicked();

}  // namespace sablorin
