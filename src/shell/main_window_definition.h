#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "shell/controls.h"

// The main window as designed: one row per control, in definition order. Texts are the
// program's own GBK bytes; the readable form stands in the comment beside each.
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

struct ControlDefinition {
  Control control;
  std::string_view name;  // UTF-8, the control's name in code and tests
  uint32_t id;
  ControlKind kind;
  Parent parent;
  int left, top, width, height;
  std::string_view text;
  bool visible, enabled, takes_focus;
  // Kind-specific settings: slider range and position, timer interval, text colour.
  int minimum = 0, maximum = 0, position = 0;
  int interval_ms = 0;
  Colour text_colour = 0;
};

// clang-format off
inline constexpr std::array<ControlDefinition, kControlCount> kControlTable = {{
  {按钮2, "按钮2", 0x16010085, ControlKind::kPushButton, Parent::kGroup, 714, 13, 77, 32,
   "< \xC9\xCF\xD2\xBB\xD2\xB3" /* < 上一页 */, true, false, true},
  {时钟1, "时钟1", 0x16010069, ControlKind::kTimer, Parent::kWindow, 0, 0, 0, 0, "",
   false, true, false, 0, 0, 0, /*interval_ms=*/567},
  {透明标签2, "透明标签2", 0x16010068, ControlKind::kTransparentLabel, Parent::kWindow, 948, 0, 256, 41,
   "Pellidor", true, true, false, 0, 0, 0, 0, /*text_colour=*/0x00FFFFFF},
  {按钮1, "按钮1", 0x1601005C, ControlKind::kPushButton, Parent::kGroup, 3, 13, 155, 32,
   "\xD1\xA1\xD4\xF1TXT\xCA\xE9" /* 选择TXT书 */, true, true, true},
  {标签3, "标签3", 0x1601005D, ControlKind::kLabel, Parent::kGroup, 170, 17, 58, 24,
   "\xB1\xB3\xBE\xB0\xD1\xD5\xC9\xAB\xA3\xBA" /* 背景颜色： */, true, true, false},
  {滑块条3, "滑块条3", 0x1601005E, ControlKind::kSlider, Parent::kGroup, 224, 15, 120, 30, "",
   true, true, true, /*range*/ 1, 32, /*position=*/24},
  {标签2, "标签2", 0x1601005F, ControlKind::kLabel, Parent::kGroup, 353, 17, 60, 24,
   "\xD7\xD6\xCC\xE5\xD1\xD5\xC9\xAB\xA3\xBA" /* 字体颜色： */, true, true, false},
  {滑块条1, "滑块条1", 0x16010060, ControlKind::kSlider, Parent::kGroup, 407, 15, 120, 30, "",
   true, true, true, /*range*/ 1, 32, /*position=*/1},
  {标签1, "标签1", 0x16010061, ControlKind::kLabel, Parent::kGroup, 534, 17, 58, 24,
   "\xD7\xD6\xCC\xE5\xB4\xF3\xD0\xA1\xA3\xBA" /* 字体大小： */, true, true, false},
  {滑块条2, "滑块条2", 0x16010062, ControlKind::kSlider, Parent::kGroup, 588, 15, 120, 30, "",
   true, true, true, /*range*/ 1, 72, /*position=*/12},
  {按钮3, "按钮3", 0x16010063, ControlKind::kPushButton, Parent::kGroup, 790, 13, 77, 32,
   "\xCF\xC2\xD2\xBB\xD2\xB3 >" /* 下一页 > */, true, false, true},
  {分组框1, "分组框1", 0x1601005B, ControlKind::kGroupBox, Parent::kWindow, 1, -5, 869, 50, "",
   true, true, false},
  {状态条1, "状态条1", 0x1601000F, ControlKind::kStatusBar, Parent::kWindow, 0, 602, 871, 20, "",
   true, true, false},
  {通用对话框2, "通用对话框2", 0x1601000B, ControlKind::kFileDialog, Parent::kWindow, 0, 0, 0, 0, "",
   false, true, false},
  {编辑框1, "编辑框1", 0x16010008, ControlKind::kEditBox, Parent::kWindow, 0, 46, 872, 558, "",
   true, true, true, 0, 0, 0, 0, /*text_colour=*/0x00000000},
}};
// clang-format on

struct WindowDefinition {
  std::string_view caption;
  uint32_t id;
  int outer_width, outer_height;
};

// Caption: " Sablorin                    [Quolvenna科技出品]".
inline constexpr WindowDefinition kMainWindowDefinition = {
    " Sablorin                    [Quolvenna\xBF\xC6\xBC\xBC\xB3\xF6\xC6\xB7]", 0x52010001, 877,
    654};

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

inline constexpr int kSliderPageStep = 5;
inline constexpr int kSliderLineStep = 1;
inline constexpr int kLargestControlSize = 32627;

}  // namespace sablorin
