#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What a single line says about itself: whether it reads like a heading, and of what kind.
// Whether it is one is decided with the whole book in view (chapter_choice.h).
namespace sablorin {

enum class HeadingKind : uint8_t {
  kNumbered,  // 第…章, 第…回, 第…卷 and the like
  kVolume,    // 卷一, 卷十二 (the unit before the number)
  kSpecial,   // 序章, 楔子, 番外, 尾声, 后记 …
  kEnglish,   // Chapter N, Part N
  kListed,    // 001 标题, 1.标题: a heading only where the book uses them throughout
  kTitled,    // 考城隍: a short name alone on its line, a story's title in a collection
  kRule,      // a line the reader's own rule for the book takes
};

// Kept for every line that reads like a heading, a huge book's hundreds of thousands of them:
// the small fields together, last, so that the whole takes 32 bytes.
struct HeadingShape {
  int64_t number = -1;       // -1 when the heading has none
  char32_t unit = 0;         // 章, 回, 卷 …; 'C' or 'P' for Chapter and Part; 0 for none
  char32_t mark = 0;         // what follows them: a space, a colon, the title; 0 for nothing
  int title_length = 0;      // characters of the title after them
  char32_t title_start = 0;  // the title's first character; 0 without a title
  HeadingKind kind = HeadingKind::kNumbered;
  bool separated = false;  // nothing, a space or a mark follows the number and unit
  bool sentence = false;   // the title has the punctuation of running text
  bool closing = false;    // the title only says the part is over: 完, 完结, 终
  bool counted = false;    // a bare number's title starts as a count does: 3个月后, 051日本
};

/** The line (without its line end) read as a heading, or nothing when it cannot be one. */
std::optional<HeadingShape> ShapeOfHeading(std::u32string_view line);

/** The line without the spaces (ASCII, full-width, no-break) around it. */
std::u32string_view TrimSpaces(std::u32string_view line);

/** Chinese (一二三, 壹贰叁, 两, 〇, 零), Arabic or full-width numerals of any length; -1 when
 * not a number, or one too large to number anything in a book. */
int64_t NumeralValue(std::u32string_view numeral);

/** Whether a character can stand in a numeral that NumeralValue reads. */
bool IsNumeral(char32_t c);

/** The units a numbered heading ends with: 章, 回, 节, 卷 … */
bool IsHeadingUnit(char32_t unit);

/** Units that stand for volumes above chapters. */
bool IsVolumeUnit(char32_t unit);

}  // namespace sablorin
