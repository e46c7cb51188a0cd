#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/toolkit.h"
#include "toolkit/window_design.h"

// What every toolkit does alike with the values the handlers give it.
namespace sablorin {

/** How long the work given to RunWhenQuiet waits for the asking to stop (scrolling,
 * resizing). */
inline constexpr int kQuietMs = 1000;

/** A width or height as a control takes it. */
constexpr int ClampControlSize(int value) {
  return value < 0 ? 0 : (value > kLargestControlSize ? kLargestControlSize : value);
}

/** Whether the status bar has this panel; a text for any other is ignored. */
constexpr bool IsStatusPanel(int panel) {
  return panel >= 0 && panel < static_cast<int>(kStatusPanels.size());
}

/**
 * The character height in pixels of `points` on a screen of `dpi` dots per inch: points x
 * dpi / 72 to the nearest pixel, halves away from zero; below 0 counts as 0, and the height
 * stays within the largest control size. 0 asks for the toolkit's default height.
 */
constexpr int FontPixelHeight(int points, int dpi) {
  const int64_t product = static_cast<int64_t>(points < 0 ? 0 : points) * (dpi < 0 ? 0 : dpi);
  const int64_t rounded = (product * 2 + 72) / 144;
  return static_cast<int>(rounded > kLargestControlSize ? kLargestControlSize : rounded);
}

/** The screen's dots per inch the design's sizes and positions are given for. */
inline constexpr int kDesignDpi = 96;

/**
 * A design size, position or pixel font height on a screen of `dpi`: times dpi / 96, to the
 * nearest pixel, halves away from zero; within the range of int.
 */
constexpr int ScaledToDpi(int design, int dpi) {
  const int64_t product = static_cast<int64_t>(design) * dpi;
  const int64_t scaled = (product + (product < 0 ? -kDesignDpi : kDesignDpi) / 2) / kDesignDpi;
  return static_cast<int>(std::clamp<int64_t>(scaled, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

/** A size in pixels on a screen of `dpi` as a design size: ScaledToDpi's inverse, rounded. */
constexpr int DesignOfScaled(int pixels, int dpi) {
  if (dpi <= 0) return pixels;
  const int64_t product = static_cast<int64_t>(pixels) * kDesignDpi;
  return static_cast<int>((product + (product < 0 ? -dpi : dpi) / 2) / dpi);
}

/** `window` (its outer rect) made no larger than `area`, the screen's work area, and moved
 * inside it. */
constexpr ControlRect FitToArea(ControlRect window, ControlRect area) {
  window.width = std::clamp(window.width, 1, std::max(1, area.width));
  window.height = std::clamp(window.height, 1, std::max(1, area.height));
  window.left =
      std::clamp(window.left, area.left, area.left + std::max(0, area.width - window.width));
  window.top =
      std::clamp(window.top, area.top, area.top + std::max(0, area.height - window.height));
  return window;
}

/** What SelectControlStyle gives: true for a flat style; for any other, whether a flat
 * style was installed before. */
constexpr bool StyleSelectionResult(int style, int installed_before) {
  return IsFlatStyle(style) || IsFlatStyle(installed_before);
}

/** One entry of a file dialog's filter list. */
struct DialogFilter {
  std::string label;
  std::string pattern;  // "": the label names the files itself, as "*.txt" does
};

/**
 * The entries of a filter text: its trailing white space removed, "||" added unless it ends
 * so, cut at every "|" into label and pattern pairs; an empty label ends the list.
 */
std::vector<DialogFilter> DialogFilters(std::string_view filter);

/** The entry a dialog starts on, counted from 1: its initial index + 1 (a negative index
 * counts as 0); 0 when the filter text is empty. */
int DialogFilterIndex(std::string_view filter, int initial_index);

/** Whether an event reaches its handler while the window waits for work (WaitForWork):
 * only what keeps the window drawn and its title going. */
constexpr bool PassesWhileWaiting(Control source, Event event) {
  return event == Event::kSizeChanged || event == Event::kTick ||
         (event == Event::kPositionChanged && source == kMainWindow);
}

}  // namespace sablorin
