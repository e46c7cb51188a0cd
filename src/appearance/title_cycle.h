#pragma once

#include <cstdint>

// The title label steps through the palette, one colour a tick.
namespace sablorin {

inline int32_t TitleColourStep = 0;  // the palette entry shown last in this pass; 0 for none

void TitleTimerTick();

}  // namespace sablorin
