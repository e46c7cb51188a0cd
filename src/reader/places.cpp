#include "reader/places.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "reader/os_file.h"
#include "reader/os_store.h"
#include "reader/settings.h"
#include "reader/text.h"

namespace sablorin {
namespace {

constexpr std::string_view kHeader = "sablorin places 1";
constexpr char kHex[] = "0123456789ABCDEF";

uint64_t Fnv1a(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Fields are tab-separated and entries one a line, so control bytes and '%' are escaped.
std::string Escape(std::string_view bytes) {
  std::string escaped;
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (b < 0x20 || b == 0x7F || b == '%') {
      escaped += '%';
      escaped += kHex[b >> 4];
      escaped += kHex[b & 0xF];
    } else {
      escaped += byte;
    }
  }
  return escaped;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

std::optional<Place> ParseEntry(std::string_view line) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != 8) return std::nullopt;
  Place place;
  std::optional<std::string> encoding = Unescape(fields[4]);
  std::optional<std::string> page_start = Unescape(fields[5]);
  std::optional<std::string> back_mark = Unescape(fields[6]);
  std::optional<std::string> path = Unescape(fields[7]);
  if (!ParseNumber(fields[0], place.identity.fingerprint, 16) ||
      !ParseNumber(fields[1], place.identity.length) || !ParseNumber(fields[2], place.size) ||
      !ParseNumber(fields[3], place.last_read) || !encoding || !page_start || !back_mark || !path ||
      path->empty()) {
    return std::nullopt;
  }
  place.encoding = std::move(*encoding);
  place.page_start = std::move(*page_start);
  place.back_mark = std::move(*back_mark);
  place.path = std::move(*path);
  return place;
}

}  // namespace

BookIdentity IdentityOf(std::string_view first_bytes) {
  if (static_cast<int64_t>(first_bytes.size()) > kFingerprintBytes) {
    first_bytes = first_bytes.substr(0, kFingerprintBytes);
  }
  return {Fnv1a(first_bytes), static_cast<int64_t>(first_bytes.size())};
}

bool StartsLike(std::string_view first_bytes, const BookIdentity& identity) {
  if (identity.length < kLeastFingerprintBytes ||
      static_cast<int64_t>(first_bytes.size()) < identity.length) {
    return false;
  }
  return Fnv1a(first_bytes.substr(0, identity.length)) == identity.fingerprint;
}

PlaceList PlaceList::Parse(std::string_view text) {
  PlaceList list;
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      first = false;
      if (line != kHeader) return list;  // not ours, or of a later version: read nothing
      continue;
    }
    if (std::optional<Place> place = ParseEntry(line)) list.places_.push_back(std::move(*place));
  }
  return list;
}

std::string PlaceList::Serialise() const {
  std::string text(kHeader);
  text += '\n';
  char number[32];
  for (const Place& place : places_) {
    std::snprintf(number, sizeof(number), "%016llX",
                  static_cast<unsigned long long>(place.identity.fingerprint));
    text += ConcatText(number, "\t", std::to_string(place.identity.length), "\t",
                       std::to_string(place.size), "\t", std::to_string(place.last_read), "\t",
                       Escape(place.encoding), "\t", Escape(place.page_start), "\t",
                       Escape(place.back_mark), "\t", Escape(place.path), "\n");
  }
  return text;
}

const Place* PlaceList::Find(const std::string& path, std::string_view first_bytes) const {
  const Place* same_start = nullptr;
  const Place* same_path = nullptr;
  for (const Place& place : places_) {
    const bool starts_like = StartsLike(first_bytes, place.identity);
    if (starts_like && place.path == path) return &place;
    if (starts_like && !same_start) same_start = &place;
    if (!same_path && place.path == path) same_path = &place;
  }
  return same_start ? same_start : same_path;
}

void PlaceList::Remember(Place place) {
  std::erase_if(places_, [&](const Place& old) {
    return old.path == place.path ||
           (old.identity == place.identity && old.identity.length >= kLeastFingerprintBytes);
  });
  places_.insert(places_.begin(), std::move(place));
  if (places_.size() > kMostPlaces) places_.resize(kMostPlaces);
}

bool PlaceList::Forget(const std::string& path) {
  return std::erase_if(places_, [&](const Place& place) { return place.path == path; }) > 0;
}

std::string PlacesFile() { return ConcatText(SettingsFolder(), "/places.txt"); }

PlaceList ReadPlaces() {
  const std::optional<std::string> text = os::ReadWholeFile(PlacesFile());
  return text ? PlaceList::Parse(*text) : PlaceList();
}

bool UpdatePlaces(const std::function<void(PlaceList&)>& change) {
  const std::string folder = SettingsFolder();
  os::MakeFolders(folder);
  const std::string file = os::FinalTarget(ConcatText(folder, "/places.txt"));
  const os::WriterLock lock(file);
  bool missing = false;
  const std::optional<std::string> text = os::ReadWholeFile(file, &missing);
  if (!text && !missing) return false;  // never replace what could not be read
  PlaceList list = text ? PlaceList::Parse(*text) : PlaceList();
  change(list);
  return os::StoreFile(file, list.Serialise());
}

BookStart ReadBookStart(const std::string& path) {
  const os::OpenResult opened = os::OpenForReading(path);
  if (opened.handle < 0) return {};
  std::string bytes(kFingerprintBytes, '\0');
  int64_t done = 0;
  while (done < kFingerprintBytes) {
    const int64_t n = os::ReadAt(opened.handle, bytes.data() + done,
                                 static_cast<size_t>(kFingerprintBytes - done), done);
    if (n <= 0) break;
    done += n;
  }
  const int64_t size = os::FileSize(opened.handle);
  os::Close(opened.handle);
  bytes.resize(static_cast<size_t>(done));
  return {std::move(bytes), size};
}

}  // namespace sablorin
