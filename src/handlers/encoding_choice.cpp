#include "handlers/encoding_choice.h"

#include "handlers/page_navigation.h"
#include "reader/book_file.h"
#include "toolkit/toolkit.h"

namespace sablorin {

void EncodingChosen() {
  if (BookHandle == 0) return;
  const std::string name = GetChosenEncoding();
  const std::optional<TextEncoding> chosen = EncodingNamed(name);
  UseEncoding(chosen ? *chosen : DetectBookEncoding(BookHandle));
  // Kept with the book's place; "" lets the book be detected again.
  const std::string stored = chosen ? std::string(EncodingName(*chosen)) : "";
  UpdatePlaceOf(BookPath, [stored](Place& place) { place.encoding = stored; });
}

}  // namespace sablorin
