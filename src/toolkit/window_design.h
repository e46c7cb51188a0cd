#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "toolkit/controls.h"

// The main window as designed, for every shell and the fake alike: one row per control, in
// definition order. Texts are the program's own GBK bytes; the readable form stands in the
// comment beside each.
namespace sablorin {

enum class ControlKind {
  kPushButton,
  kTimer,
  kTransparentLabel,
  kLabel,
  kSlider,
  kGroupBox,
  kStatusBar,
  kFileDialog,
  kEditBox,
};

enum class Parent { kWindow, kGroup };

/** A place and size: a control's within its parent, or a window's on the screen. */
struct ControlRect {
  int left = 0, top = 0, width = 0, height = 0;
  friend constexpr bool operator==(ControlRect, ControlRect) = default;
};

struct ControlDefinition {
  Control control;
  ControlKind kind;
  Parent parent;
  int left, top, width, height;
  std::string_view text;
  bool visible, enabled, takes_focus;
};

// clang-format off
inline constexpr std::array<ControlDefinition, kControlCount> kControlTable = {{
  {按钮2, ControlKind::kPushButton, Parent::kGroup, 714, 13, 77, 32,
   "< \xC9\xCF\xD2\xBB\xD2\xB3" /* < 上一页 */, true, false, true},
  {时钟1, ControlKind::kTimer, Parent::kWindow, 0, 0, 0, 0, "", false, true, false},
  {透明标签2, ControlKind::kTransparentLabel, Parent::kWindow, 948, 0, 256, 41, "Pellidor",
   true, true, false},
  {按钮1, ControlKind::kPushButton, Parent::kGroup, 3, 13, 155, 32,
   "\xD1\xA1\xD4\xF1TXT\xCA\xE9" /* 选择TXT书 */, true, true, true},
  {标签3, ControlKind::kLabel, Parent::kGroup, 170, 17, 58, 24,
   "\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB\xA3\xBA" /* 背景颜色： */, true, true, false},
  {滑块条3, ControlKind::kSlider, Parent::kGroup, 224, 15, 120, 30, "", true, true, true},
  {标签2, ControlKind::kLabel, Parent::kGroup, 353, 17, 60, 24,
   "\xD7\xD6\xCC\xE5\xD1\xD5\xC9\xAB\xA3\xBA" /* 字体颜色： */, true, true, false},
  {滑块条1, ControlKind::kSlider, Parent::kGroup, 407, 15, 120, 30, "", true, true, true},
  {标签1, ControlKind::kLabel, Parent::kGroup, 534, 17, 58, 24,
   "\xD7\xD6\xCC\xE5\xB4\xF3\xD0\xA1\xA3\xBA" /* 字体大小： */, true, true, false},
  {滑块条2, ControlKind::kSlider, Parent::kGroup, 588, 15, 120, 30, "", true, true, true},
  {按钮3, ControlKind::kPushButton, Parent::kGroup, 790, 13, 77, 32,
   "\xCF\xC2\xD2\xBB\xD2\xB3 >" /* 下一页 > */, true, false, true},
  {分组框1, ControlKind::kGroupBox, Parent::kWindow, 1, -5, 869, 50, "", true, true, false},
  {状态条1, ControlKind::kStatusBar, Parent::kWindow, 0, 602, 871, 20, "", true, true, false},
  {通用对话框2, ControlKind::kFileDialog, Parent::kWindow, 0, 0, 0, 0, "", false, true, false},
  {编辑框1, ControlKind::kEditBox, Parent::kWindow, 0, 46, 872, 558, "", true, true, true},
}};
// clang-format on

constexpr bool RowsFollowDefinitionOrder() {
  for (size_t i = 0; i < kControlTable.size(); ++i) {
    if (kControlTable[i].control != static_cast<Control>(i)) return false;
  }
  return true;
}
static_assert(RowsFollowDefinitionOrder(), "row i of kControlTable must describe control i");

// What only some kinds of control have, in tables of their own.
struct SliderDefinition {
  Control control;
  int minimum, maximum, position;
};
inline constexpr std::array<SliderDefinition, 3> kSliders = {{
    {滑块条3, 1, 32, 24},
    {滑块条1, 1, 32, 1},
    {滑块条2, 1, 72, 12},
}};

struct TimerDefinition {
  Control control;
  int interval_ms;
};
inline constexpr std::array<TimerDefinition, 1> kTimers = {{{时钟1, 567}}};

struct TextColourDefinition {
  Control control;
  Colour colour;
};
inline constexpr std::array<TextColourDefinition, 2> kTextColours = {{
    {透明标签2, 0x00FFFFFF},
    {编辑框1, 0x00000000},
}};

/** The row of `table` that belongs to `control`; every control it is asked for has one. */
template <typename Table>
constexpr const typename Table::value_type& RowOf(const Table& table, Control control) {
  for (const auto& row : table) {
    if (row.control == control) return row;
  }
  return table.front();
}

constexpr bool EveryKindHasItsSideRow() {
  for (const ControlDefinition& row : kControlTable) {
    if (row.kind == ControlKind::kSlider && RowOf(kSliders, row.control).control != row.control)
      return false;
    if (row.kind == ControlKind::kTimer && RowOf(kTimers, row.control).control != row.control)
      return false;
  }
  return RowOf(kTextColours, 透明标签2).control == 透明标签2 &&
         RowOf(kTextColours, 编辑框1).control == 编辑框1;
}
static_assert(EveryKindHasItsSideRow(), "every slider and timer needs its row in a side table");

struct WindowDefinition {
  std::string_view caption;
  int outer_width, outer_height;
};

// Caption: " Sablorin                    [Quolvenna科技出品]".
inline constexpr WindowDefinition kMainWindowDefinition = {
    " Sablorin                    [Quolvenna\xBF\xC6\xBC\xBC\xB3\xF6\xC6\xB7]", 877, 654};

struct FontDefinition {
  std::string_view face;  // GBK
  int height;             // negative: a character height in pixels
  int weight;
};

inline constexpr FontDefinition kEditFont = {"\xCB\xCE\xCC\xE5" /* 宋体 */, -16, 400};
inline constexpr FontDefinition kTitleFont = {"\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA" /* 微软雅黑 */,
                                              -37, 700};
/** The system's default GUI font, used by every control without a font of its own. */
inline constexpr FontDefinition kDefaultGuiFont = {"\xCB\xCE\xCC\xE5" /* 宋体 */, -12, 400};

inline constexpr Colour kEditBackColour = 0x00ECECEC;
inline constexpr Colour kTitleShadowColour = 0x00000000;
inline constexpr int kTitleShadowOffset = 2;

enum class PanelBorder { kSunken, kNone };

struct PanelDefinition {
  int width;
  PanelBorder border;
  std::string_view text;
};

inline constexpr std::array<PanelDefinition, 6> kStatusPanels = {{
    {300, PanelBorder::kSunken, ""},
    {44, PanelBorder::kSunken, "\xD0\xD0\xCA\xFD\xA3\xBA" /* 行数： */},
    {77, PanelBorder::kSunken, ""},
    {185, PanelBorder::kNone,
     "     Quolvenna\xBF\xC6\xBC\xBC\xB9\xAB\xCB\xBE\xC8\xD9\xD3\xFE\xB3\xF6\xC6\xB7"
     /*      Quolvenna科技公司荣誉出品 */},
    {111, PanelBorder::kNone,
     "\xD7\xF7\xD5\xDF\xA3\xBA" /* 作者： */ "Sablorin"},
    {151, PanelBorder::kSunken,
     "\xCD\xF8\xD6\xB7\xA3\xBA" /* 网址： */ "sablorin/sablorin"},
}};

struct FileDialogDefinition {
  std::string_view filter;
  int filter_index;
  std::string_view default_extension;
};

inline constexpr FileDialogDefinition kOpenDialog = {"*.txt", 0, "txt"};

/** The lowest the window may be made, frame included: the top bar and a few lines of text. */
inline constexpr int kMinimumWindowHeight = 240;

inline constexpr int kSliderPageStep = 5;
inline constexpr int kSliderLineStep = 1;
/** Sizes given to controls are clamped to 0..this. */
inline constexpr int kLargestControlSize = 32627;
/** The outer width and height a minimised window reports: its text view gets 0 by 0 until
 * the window is restored. */
inline constexpr int kMinimisedOuterSize = 0;

// The flat style's accents, by style number; a disabled control is framed in the button
// face darkened by kDisabledDarkening instead.
struct AccentColours {
  int style;
  Colour edit_frame;      // edit boxes, combo boxes, spin buttons
  Colour button_outline;  // push buttons
  Colour group_frame;     // group boxes
};
inline constexpr std::array<AccentColours, 3> kFlatStyles = {{
    {1, 0x00BD9E7B, 0x00733C00, 0x00BFB8BF},
    {2, 0x007FB9A4, 0x00066237, 0x00BFB8BF},
    {3, 0x00D7C5C6, 0x00743C00, 0x00BFB8BF},
}};
inline constexpr Colour kDisabledDarkening = 0x202020;

constexpr bool FlatStylesAreNumberedInOrder() {
  for (size_t i = 0; i < kFlatStyles.size(); ++i) {
    if (kFlatStyles[i].style != static_cast<int>(i) + 1) return false;
  }
  return true;
}
static_assert(FlatStylesAreNumberedInOrder(), "row i of kFlatStyles must be style i + 1");

/** Whether `style` draws the standard controls flat (1 to 3). */
constexpr bool IsFlatStyle(int style) {
  return style >= 1 && style <= static_cast<int>(kFlatStyles.size());
}
/** The accents of a flat style. */
constexpr const AccentColours& AccentsOf(int style) { return kFlatStyles[style - 1]; }

}  // namespace sablorin
