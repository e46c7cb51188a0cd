#include "handlers/encoding_choice.h"

#include <ctime>

#include "handlers/page_navigation.h"
#include "reader/book_file.h"
#include "reader/places.h"
#include "reader/settings.h"
#include "toolkit/toolkit.h"

namespace sablorin {

void EncodingChosen() {
  if (BookHandle == 0) return;
  const std::string name = GetChosenEncoding();
  const std::optional<TextEncoding> chosen = EncodingNamed(name);
  UseEncoding(chosen ? *chosen : DetectBookEncoding(BookHandle));
  // Kept with the book's place; "" lets the book be detected again.
  const BookStart start = ReadBookStart(BookPath);
  const std::string stored = chosen ? std::string(EncodingName(*chosen)) : "";
  UpdatePlaces([&](PlaceList& list) {
    const Place* known = list.Find(BookPath, start.first_bytes);
    Place place = known ? *known
                        : Place{BookPath,
                                IdentityOf(start.first_bytes),
                                start.size,
                                ReadSetting("num", "1", ""),
                                ReadSetting("fanye", "1", ""),
                                std::time(nullptr),
                                ""};
    place.encoding = stored;
    list.Remember(place);
  });
}

}  // namespace sablorin
