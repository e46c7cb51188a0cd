#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sablorin {

// The main window's controls in definition order: the one place each name is written.
// Handlers address the controls by these names; the window and its tests print them.
#define SABLORIN_CONTROLS(X) \
  X(按钮2)                   \
  X(时钟1)                   \
  X(透明标签2)               \
  X(按钮1)                   \
  X(标签3)                   \
  X(滑块条3)                 \
  X(标签2)                   \
  X(滑块条1)                 \
  X(标签1)                   \
  X(滑块条2)                 \
  X(按钮3)                   \
  X(分组框1)                 \
  X(状态条1)                 \
  X(通用对话框2)             \
  X(编辑框1)

enum Control : int {
#define SABLORIN_CONTROL_ENUMERATOR(name) name,
  SABLORIN_CONTROLS(SABLORIN_CONTROL_ENUMERATOR)
#undef SABLORIN_CONTROL_ENUMERATOR
      kControlCount,
};

/** Each control's name as written in code, UTF-8. */
inline constexpr std::array<std::string_view, kControlCount> kControlNames = {
#define SABLORIN_CONTROL_NAME(name) #name,
    SABLORIN_CONTROLS(SABLORIN_CONTROL_NAME)
#undef SABLORIN_CONTROL_NAME
};

/** A colour laid out 0x00BBGGRR: red in the low byte. */
using Colour = uint32_t;

inline constexpr int Red(Colour c) { return static_cast<int>(c & 0xFF); }
inline constexpr int Green(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int Blue(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

}  // namespace sablorin
