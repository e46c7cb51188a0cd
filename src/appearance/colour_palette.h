#pragma once

#include <array>

#include "toolkit/controls.h"

namespace sablorin {

// The 32 colours the sliders and the title cycle choose from, by index 1 to 32.
class Palette {
 public:
  static constexpr int kFirstIndex = 1;
  static constexpr int kLastIndex = 32;

  constexpr explicit Palette(const std::array<Colour, kLastIndex>& colours) : colours_(colours) {}

  static constexpr bool Contains(int index) { return index >= kFirstIndex && index <= kLastIndex; }
  /** The colour of an index from 1 to 32. */
  constexpr Colour operator[](int index) const { return colours_[index - kFirstIndex]; }

 private:
  std::array<Colour, kLastIndex> colours_;
};

// clang-format off
inline constexpr Palette ColourPalette({
    0x00000000, 0x00800000, 0x00008000, 0x00808000, 0x00000080, 0x00800080, 0x00008080, 0x00C0C0C0,
    0x00808080, 0x00FF0000, 0x0000FF00, 0x00FFFF00, 0x000000FF, 0x00FF00FF, 0x0000FFFF, 0x00FFFFFF,
    0x00FF8080, 0x00E03058, 0x0000E080, 0x0080E000, 0x000060C0, 0x00FFA8FF, 0x0000D8D8, 0x00ECECEC,
    0x00FF0090, 0x00FF8800, 0x0080A080, 0x00C06000, 0x000080FF, 0x008050FF, 0x00C080FF, 0x00606060,
});
// clang-format on

}  // namespace sablorin
