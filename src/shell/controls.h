#pragma once

#include <cstdint>

namespace sablorin {

// The main window's controls, in definition order; handlers address them by these names.
enum Control : int {
  按钮2,
  时钟1,
  透明标签2,
  按钮1,
  标签3,
  滑块条3,
  标签2,
  滑块条1,
  标签1,
  滑块条2,
  按钮3,
  分组框1,
  状态条1,
  通用对话框2,
  编辑框1,
  kControlCount,
};

/** A colour laid out 0x00BBGGRR: red in the low byte. */
using Colour = uint32_t;

inline constexpr int Red(Colour c) { return static_cast<int>(c & 0xFF); }
inline constexpr int Green(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int Blue(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

}  // namespace sablorin
