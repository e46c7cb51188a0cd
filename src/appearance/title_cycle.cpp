#include "appearance/title_cycle.h"

namespace sablorin {

void TitleTimerTick() {}

}  // namespace sablorin
