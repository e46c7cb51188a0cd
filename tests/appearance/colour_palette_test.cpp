#include "appearance/colour_palette.h"

#include <gtest/gtest.h>

namespace sablorin {
namespace {

struct Entry {
  int index;
  Colour colour;
  int red, green, blue;
};

// The palette as designed, one row per entry.
constexpr Entry kDesign[] = {
    {1, 0x00000000, 0, 0, 0},        {2, 0x00800000, 0, 0, 128},
    {3, 0x00008000, 0, 128, 0},      {4, 0x00808000, 0, 128, 128},
    {5, 0x00000080, 128, 0, 0},      {6, 0x00800080, 128, 0, 128},
    {7, 0x00008080, 128, 128, 0},    {8, 0x00C0C0C0, 192, 192, 192},
    {9, 0x00808080, 128, 128, 128},  {10, 0x00FF0000, 0, 0, 255},
    {11, 0x0000FF00, 0, 255, 0},     {12, 0x00FFFF00, 0, 255, 255},
    {13, 0x000000FF, 255, 0, 0},     {14, 0x00FF00FF, 255, 0, 255},
    {15, 0x0000FFFF, 255, 255, 0},   {16, 0x00FFFFFF, 255, 255, 255},
    {17, 0x00FF8080, 128, 128, 255}, {18, 0x00E03058, 88, 48, 224},
    {19, 0x0000E080, 128, 224, 0},   {20, 0x0080E000, 0, 224, 128},
    {21, 0x000060C0, 192, 96, 0},    {22, 0x00FFA8FF, 255, 168, 255},
    {23, 0x0000D8D8, 216, 216, 0},   {24, 0x00ECECEC, 236, 236, 236},
    {25, 0x00FF0090, 144, 0, 255},   {26, 0x00FF8800, 0, 136, 255},
    {27, 0x0080A080, 128, 160, 128}, {28, 0x00C06000, 0, 96, 192},
    {29, 0x000080FF, 255, 128, 0},   {30, 0x008050FF, 255, 80, 128},
    {31, 0x00C080FF, 255, 128, 192}, {32, 0x00606060, 96, 96, 96},
};

TEST(ColourPalette, HoldsTheDesignedColoursRedInTheLowByte) {
  for (const Entry& entry : kDesign) {
    EXPECT_EQ(ColourPalette[entry.index], entry.colour) << entry.index;
    EXPECT_EQ(Red(ColourPalette[entry.index]), entry.red) << entry.index;
    EXPECT_EQ(Green(ColourPalette[entry.index]), entry.green) << entry.index;
    EXPECT_EQ(Blue(ColourPalette[entry.index]), entry.blue) << entry.index;
  }
  EXPECT_FALSE(Palette::Contains(0));
  EXPECT_FALSE(Palette::Contains(33));
}

}  // namespace
}  // namespace sablorin
