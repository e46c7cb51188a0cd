// The places file: any text parses, what is stored reads back as it was, and the list
// stays within its bound.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reader/places.h"

namespace {

using sablorin::Place;
using sablorin::PlaceList;
using sablorin::fuzz::Require;

bool Same(const Place& a, const Place& b) {
  return a.path == b.path && a.identity == b.identity && a.size == b.size &&
         a.page_start == b.page_start && a.back_mark == b.back_mark &&
         a.last_read == b.last_read && a.encoding == b.encoding;
}

bool Same(const std::vector<Place>& a, const std::vector<Place>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!Same(a[i], b[i])) return false;
  }
  return true;
}

int64_t Number(sablorin::fuzz::Input& input) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | input.Byte();
  return static_cast<int64_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sablorin::fuzz::Input input(data, size);
  // A place made of the first bytes, then a places file of the rest.
  Place place;
  place.path = std::string(input.Until('\n'));
  place.page_start = std::string(input.Until('\n'));
  place.back_mark = std::string(input.Until('\n'));
  place.encoding = std::string(input.Until('\n'));
  place.identity = {static_cast<uint64_t>(Number(input)), Number(input)};
  place.size = Number(input);
  place.last_read = Number(input);
  const PlaceList parsed = PlaceList::Parse(input.Rest());

  const std::string stored = parsed.Serialise();
  Require(PlaceList::IsOurs(stored), "a stored list is this version's");
  Require(Same(PlaceList::Parse(stored).places(), parsed.places()), "stored places read back");

  if (place.path.empty()) return 0;  // a place has a path
  PlaceList list = parsed;
  list.Remember(place);
  Require(list.places().size() <= sablorin::kMostPlaces, "the list keeps its bound");
  const PlaceList read_back = PlaceList::Parse(list.Serialise());
  Require(!read_back.places().empty() && Same(read_back.places().front(), place),
          "a place remembered comes first and reads back whole");
  return 0;
}
