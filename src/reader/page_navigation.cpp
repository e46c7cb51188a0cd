#include "reader/page_navigation.h"

namespace sablorin {

void ChooseBookClicked() {}
void NextPageClicked() {}
void PreviousPageClicked() {}

}  // namespace sablorin
