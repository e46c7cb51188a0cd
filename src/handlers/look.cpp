#include "handlers/look.h"

#include <charconv>
#include <string>
#include <vector>

#include "appearance/appearance_sliders.h"
#include "appearance/colour_palette.h"
#include "handlers/store_warnings.h"
#include "reader/settings.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_design.h"

namespace sablorin {
namespace {

constexpr char kSection[] = "look";

struct Scheme {
  int text, back;  // palette indices, as the sliders give them
};

// Day is the design's look; night light grey on black, from the same palette.
constexpr Scheme kDay = {RowOf(kSliders, 滑块条1).position, RowOf(kSliders, 滑块条3).position};
constexpr Scheme kNight = {8, 1};

// Below these the stored window size is no size the reader gave it.
constexpr int kLeastStoredWidth = 200;
constexpr int kLeastStoredHeight = kMinimumWindowHeight;

bool g_night = false;  // the scheme on display

std::string Look(const std::string& key) { return ReadSetting(kSection, key, ""); }

// A stored number within [low, high], or `fallback`: a value edited by hand must not matter.
int Number(const std::string& key, int low, int high, int fallback) {
  const std::string text = Look(key);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = error == std::errc() && end == text.data() + text.size();
  return whole && value >= low && value <= high ? value : fallback;
}

std::string SchemeKey(bool night, const char* what) {
  return std::string(night ? "night_" : "day_") + what;
}

Scheme StoredScheme(bool night) {
  const Scheme fallback = night ? kNight : kDay;
  return {
      Number(SchemeKey(night, "text"), Palette::kFirstIndex, Palette::kLastIndex, fallback.text),
      Number(SchemeKey(night, "back"), Palette::kFirstIndex, Palette::kLastIndex, fallback.back)};
}

void ShowScheme(Scheme scheme) {
  SetSliderPosition(滑块条1, scheme.text);
  TextColourSliderChanged();
  SetSliderPosition(滑块条3, scheme.back);
  BackColourSliderChanged();
}

// The window as the look found it: a size the reader never changed is not stored.
WindowPlacement g_placement_at_start;

struct LookEntry {
  std::string key;
  int shown;   // what the window shows now
  int stored;  // what the settings hold, or what counts as held when they hold nothing
};

std::vector<LookEntry> ShownLook() {
  const WindowPlacement placement = GetWindowPlacement();
  const Scheme stored = StoredScheme(g_night);
  const SliderDefinition& font = RowOf(kSliders, 滑块条2);
  return {
      {"scheme", g_night, Look("scheme") == "night"},
      {SchemeKey(g_night, "text"), GetSliderPosition(滑块条1), stored.text},
      {SchemeKey(g_night, "back"), GetSliderPosition(滑块条3), stored.back},
      {"font", GetSliderPosition(滑块条2),
       Number("font", font.minimum, font.maximum, font.position)},
      {"width", placement.width,
       Number("width", kLeastStoredWidth, kLargestControlSize, g_placement_at_start.width)},
      {"height", placement.height,
       Number("height", kLeastStoredHeight, kLargestControlSize, g_placement_at_start.height)},
      {"maximised", placement.maximised,
       Look("maximised").empty() ? g_placement_at_start.maximised : Look("maximised") == "1"},
  };
}

// Stores what changed, once what the window shows is on the screen.
void StoreLook() {
  std::vector<SettingEntry> changed;
  for (const LookEntry& entry : ShownLook()) {
    if (entry.shown == entry.stored) continue;
    const bool flag = entry.key == "scheme" || entry.key == "maximised";
    const std::string value = entry.key == "scheme" ? (entry.shown ? "night" : "day")
                              : flag                ? (entry.shown ? "1" : "0")
                                                    : std::to_string(entry.shown);
    changed.push_back({kSection, entry.key, value});
  }
  if (changed.empty()) return;
  KeepWrite([changed = std::move(changed)] { WriteSettings(changed); });
  RunWhenIdle(StoreKeptWrites);
}

}  // namespace

void RestoreLook() {
  g_night = Look("scheme") == "night";
  ShowScheme(StoredScheme(g_night));
  const SliderDefinition& font = RowOf(kSliders, 滑块条2);
  SetSliderPosition(滑块条2, Number("font", font.minimum, font.maximum, font.position));
  FontSizeSliderChanged();
  const int width = Number("width", kLeastStoredWidth, kLargestControlSize, 0);
  const int height = Number("height", kLeastStoredHeight, kLargestControlSize, 0);
  if (width > 0 && height > 0) SetWindowPlacement({width, height, Look("maximised") == "1"});
  g_placement_at_start = GetWindowPlacement();
}

void TextColourChosen() {
  TextColourSliderChanged();
  RunWhenQuiet(StoreLook);
}

void BackColourChosen() {
  BackColourSliderChanged();
  RunWhenQuiet(StoreLook);
}

void FontSizeChosen() {
  FontSizeSliderChanged();
  RunWhenQuiet(StoreLook);
}

void DayNightChosen() {
  // The scheme left keeps its colours; the other one comes back as it was left.
  StoreLook();
  g_night = !g_night;
  ShowScheme(StoredScheme(g_night));
  StoreLook();
}

void KeepWindowPlacement() { RunWhenQuiet(StoreLook); }

}  // namespace sablorin
