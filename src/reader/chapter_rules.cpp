#include "reader/chapter_rules.h"

#include <algorithm>
#include <array>

namespace sablorin {
namespace {

// Far above any book's count of chapters, far below where the sums could overflow.
constexpr int64_t kLargestNumber = 1'000'000'000'000;
// A story's title is a name, not a sentence: two to eight characters.
constexpr int kShortestStoryTitle = 2;
constexpr int kLongestStoryTitle = 8;
// A story's parts are numbered alone on their lines up to this (十一, 二十); 四十千 is a name.
constexpr int64_t kMostPartsOfAStory = 99;

constexpr std::u32string_view kChapterUnits = U"章回节節话話集卷部篇幕";
constexpr std::u32string_view kVolumeUnits = U"卷部篇集";
// Marks that may stand between a heading's number and its title.
constexpr std::u32string_view kSeparators = U" \t\u3000\u00A0:：、.．,，-—_·】]〕）)」』>》";
// The punctuation of running text, which a title seldom has.
constexpr std::u32string_view kSentenceMarks = U"。；;…";
constexpr std::u32string_view kOpenBrackets = U"【[〔（(「『<《〈";
constexpr std::u32string_view kCloseBrackets = U"】]〕）)」』>》〉";
// Decoration that downloads put around a heading: ☆、第1章, ==== 第1章 ====.
constexpr std::u32string_view kDecorations = U"☆★●◎◇◆□■△▲▽▼※＊*#＃=＝~～-－—─━_＿·•、";
// What follows a number in running text (3个月后, 2024年, 4 月 25 日); a title that starts so
// after a bare number (051日本) is a chapter only where the count expects it.
constexpr std::u32string_view kCountingWords =
    U"年月日号號点點分秒岁歲个個位次周週万萬千百亿億十米元块塊斤层層楼樓级級倍只件条條张張";
// Labels that stand before the first heading: 《书名》目录 第一回, 正文 第一章.
constexpr std::array<std::u32string_view, 3> kLabels = {U"目录", U"目錄", U"正文"};

constexpr std::array<std::u32string_view, 18> kSpecials = {
    U"完本感言", U"完结感言", U"上架感言", U"序章", U"序言", U"序幕", U"序",   U"楔子", U"引子",
    U"引言",     U"前言",     U"番外",     U"尾声", U"尾聲", U"后记", U"後記", U"终章", U"終章"};

constexpr std::array<std::u32string_view, 9> kClosings = {
    U"完", U"完结", U"完結", U"终", U"終", U"结束", U"結束", U"全书完", U"大结局完"};

bool Contains(std::u32string_view set, char32_t c) {
  return set.find(c) != std::u32string_view::npos;
}

bool IsHan(char32_t c) {
  return (c >= U'\u4E00' && c <= U'\u9FFF') || (c >= U'\u3400' && c <= U'\u4DBF');
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u00A0'; }

int DigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'０' && c <= U'９') return static_cast<int>(c - U'０');
  switch (c) {
    case U'零':
    case U'〇':
    case U'○':
    case U'Ｏ':
      return 0;
    case U'一':
    case U'壹':
      return 1;
    case U'二':
    case U'两':
    case U'兩':
    case U'贰':
    case U'貳':
      return 2;
    case U'三':
    case U'叁':
    case U'叄':
    case U'參':
      return 3;
    case U'四':
    case U'肆':
      return 4;
    case U'五':
    case U'伍':
      return 5;
    case U'六':
    case U'陆':
    case U'陸':
      return 6;
    case U'七':
    case U'柒':
      return 7;
    case U'八':
    case U'捌':
      return 8;
    case U'九':
    case U'玖':
      return 9;
    default:
      return -1;
  }
}

int64_t MultiplierOf(char32_t c) {
  switch (c) {
    case U'十':
    case U'拾':
      return 10;
    case U'百':
    case U'佰':
      return 100;
    case U'千':
    case U'仟':
      return 1000;
    case U'万':
    case U'萬':
      return 10000;
    default:
      return 0;
  }
}

// The title after the number and unit: its length, and what its characters say.
void ReadTitle(std::u32string_view rest, HeadingShape& shape) {
  const std::u32string_view title = TrimSpaces(rest);
  shape.title_length = static_cast<int>(title.size());
  shape.title_start = title.empty() ? 0 : title[0];
  shape.sentence = std::any_of(title.begin(), title.end(),
                               [](char32_t c) { return Contains(kSentenceMarks, c); }) ||
                   (!title.empty() && (title.back() == U'，' || title.back() == U','));
  std::u32string_view bare = title;
  while (!bare.empty() && (Contains(kOpenBrackets, bare.front()) || IsSpace(bare.front()))) {
    bare.remove_prefix(1);
  }
  while (!bare.empty() && (Contains(kCloseBrackets, bare.back()) || IsSpace(bare.back()) ||
                           bare.back() == U'!' || bare.back() == U'！')) {
    bare.remove_suffix(1);
  }
  shape.closing = std::find(kClosings.begin(), kClosings.end(), bare) != kClosings.end();
}

bool SeparatedAt(std::u32string_view rest) {
  return rest.empty() || Contains(kSeparators, rest[0]);
}

size_t NumeralLength(std::u32string_view text) {
  size_t n = 0;
  while (n < text.size() && IsNumeral(text[n])) ++n;
  return n;
}

std::optional<HeadingShape> NumberedShape(std::u32string_view line) {
  // 第 … unit, where the number may have spaces around it: 第 12 章.
  std::u32string_view rest = TrimSpaces(line.substr(1));
  const size_t digits = NumeralLength(rest);
  if (digits == 0) return std::nullopt;
  const int64_t number = NumeralValue(rest.substr(0, digits));
  if (number < 0) return std::nullopt;
  rest = rest.substr(digits);
  while (!rest.empty() && IsSpace(rest[0])) rest.remove_prefix(1);
  if (rest.empty() || !Contains(kChapterUnits, rest[0])) return std::nullopt;
  HeadingShape shape;
  shape.unit = rest[0];
  shape.number = number;
  rest.remove_prefix(1);
  shape.separated = SeparatedAt(rest);
  shape.mark = rest.empty() ? 0 : rest[0];
  ReadTitle(rest, shape);
  return shape;
}

std::optional<HeadingShape> SpecialShape(std::u32string_view line) {
  for (std::u32string_view special : kSpecials) {
    if (line.substr(0, special.size()) != special) continue;
    std::u32string_view rest = line.substr(special.size());
    HeadingShape shape;
    shape.kind = HeadingKind::kSpecial;
    shape.unit = special[0];
    // 番外 takes a number or a name of its own: 番外一, 番外篇, 番外之….
    if (special == U"番外") {
      rest.remove_prefix(std::min(rest.size(), NumeralLength(rest)));
      shape.separated = SeparatedAt(rest) || rest[0] == U'篇' || rest[0] == U'之';
    } else {
      shape.separated = SeparatedAt(rest);
    }
    ReadTitle(rest, shape);
    return shape;
  }
  return std::nullopt;
}

std::optional<HeadingShape> VolumeShape(std::u32string_view line) {
  // 卷一, 卷十二：title
  const std::u32string_view rest = line.substr(1);
  const size_t digits = NumeralLength(rest);
  if (digits == 0) return std::nullopt;
  HeadingShape shape;
  shape.kind = HeadingKind::kVolume;
  shape.unit = U'卷';
  shape.number = NumeralValue(rest.substr(0, digits));
  if (shape.number < 0) return std::nullopt;
  shape.separated = SeparatedAt(rest.substr(digits));
  ReadTitle(rest.substr(digits), shape);
  return shape;
}

bool StartsWithWord(std::u32string_view line, std::u32string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char32_t c = line[i];
    if (c >= U'a' && c <= U'z') c -= U'a' - U'A';
    if (c != word[i]) return false;
  }
  return true;
}

int64_t RomanValue(std::u32string_view text) {
  int64_t total = 0, previous = 0;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    const char32_t c = *it >= U'a' && *it <= U'z' ? *it - (U'a' - U'A') : *it;
    const int64_t value = c == U'I'   ? 1
                          : c == U'V' ? 5
                          : c == U'X' ? 10
                          : c == U'L' ? 50
                          : c == U'C' ? 100
                                      : 0;
    if (value == 0) return -1;
    total += value < previous ? -value : value;
    previous = std::max(previous, value);
  }
  return total;
}

// One to twenty in words, as English books number their chapters.
int64_t WordValue(std::u32string_view word) {
  constexpr std::u32string_view kWords[] = {
      U"ONE",     U"TWO",     U"THREE",     U"FOUR",     U"FIVE",     U"SIX",      U"SEVEN",
      U"EIGHT",   U"NINE",    U"TEN",       U"ELEVEN",   U"TWELVE",   U"THIRTEEN", U"FOURTEEN",
      U"FIFTEEN", U"SIXTEEN", U"SEVENTEEN", U"EIGHTEEN", U"NINETEEN", U"TWENTY"};
  for (size_t i = 0; i < std::size(kWords); ++i) {
    if (word.size() == kWords[i].size() && StartsWithWord(word, kWords[i])) {
      return static_cast<int64_t>(i) + 1;
    }
  }
  return -1;
}

std::optional<HeadingShape> EnglishShape(std::u32string_view line) {
  for (std::u32string_view word : {std::u32string_view(U"CHAPTER"), std::u32string_view(U"PART")}) {
    if (!StartsWithWord(line, word)) continue;
    std::u32string_view rest = line.substr(word.size());
    // Chapter 12, Chapter.820, chapter-3, Chapter12; not Chapters, not Particle.
    if (rest.empty()) return std::nullopt;
    if (rest[0] == U'.' || rest[0] == U'-' || rest[0] == U'_' || rest[0] == U'#') {
      rest.remove_prefix(1);
    } else if (!IsSpace(rest[0]) && !(rest[0] >= U'0' && rest[0] <= U'9')) {
      return std::nullopt;
    }
    rest = TrimSpaces(rest);
    size_t n = 0;
    while (n < rest.size() && !IsSpace(rest[n]) && !Contains(kSeparators, rest[n])) ++n;
    const std::u32string_view numeral = rest.substr(0, n);
    int64_t number = NumeralValue(numeral);
    if (number < 0) number = RomanValue(numeral);
    if (number < 0) number = WordValue(numeral);
    if (number < 0 || n == 0) return std::nullopt;
    HeadingShape shape;
    shape.kind = HeadingKind::kEnglish;
    shape.unit = word[0];
    shape.number = number;
    shape.separated = SeparatedAt(rest.substr(n));
    ReadTitle(rest.substr(n), shape);
    return shape;
  }
  // The parts around an English book's chapters: Prologue, Epilogue: Home again.
  for (std::u32string_view word :
       {U"PROLOGUE", U"EPILOGUE", U"PREFACE", U"FOREWORD", U"AFTERWORD", U"INTERLUDE"}) {
    if (!StartsWithWord(line, word)) continue;
    HeadingShape shape;
    shape.kind = HeadingKind::kSpecial;
    shape.unit = word[0];
    shape.separated = SeparatedAt(line.substr(word.size()));
    ReadTitle(line.substr(word.size()), shape);
    return shape;
  }
  return std::nullopt;
}

std::optional<HeadingShape> ListedShape(std::u32string_view line) {
  size_t digits = 0;
  while (digits < line.size() && DigitValue(line[digits]) >= 0 && MultiplierOf(line[digits]) == 0 &&
         (line[digits] < U'一' || line[digits] > U'龥') && line[digits] != U'〇' &&
         line[digits] != U'○') {
    ++digits;
  }
  if (digits == 0 || digits > 4) return std::nullopt;
  std::u32string_view rest = line.substr(digits);
  // A mark or a space before the title (1.标题, 001 标题, 1、标题), or a title glued to the
  // number (1反动派) that does not read as a count (3个月后).
  if (rest.empty() || rest[0] == U',' || rest[0] == U'，') return std::nullopt;
  const bool marked = Contains(kSeparators, rest[0]);
  if (!marked && !IsHan(rest[0]) && !Contains(kOpenBrackets, rest[0]) && rest[0] != U'“' &&
      rest[0] != U'"') {
    return std::nullopt;
  }
  const std::u32string_view after_spaces = TrimSpaces(rest);
  HeadingShape shape;
  shape.counted = (!marked || IsSpace(rest[0])) && !after_spaces.empty() &&
                  Contains(kCountingWords, after_spaces[0]);
  shape.kind = HeadingKind::kListed;
  shape.number = NumeralValue(line.substr(0, digits));
  shape.separated = marked;
  shape.mark = marked ? rest[0] : 0;
  ReadTitle(marked ? rest.substr(1) : rest, shape);
  if (shape.title_length == 0) return std::nullopt;
  return shape;
}

}  // namespace

std::u32string_view TrimSpaces(std::u32string_view line) {
  while (!line.empty() &&
         (IsSpace(line.front()) || line.front() == U'\r' || line.front() == 0xFEFF)) {
    line.remove_prefix(1);
  }
  while (!line.empty() && (IsSpace(line.back()) || line.back() == U'\r')) line.remove_suffix(1);
  return line;
}

bool IsNumeral(char32_t c) { return DigitValue(c) >= 0 || MultiplierOf(c) > 0; }

bool IsVolumeUnit(char32_t unit) { return Contains(kVolumeUnits, unit); }

bool IsHeadingUnit(char32_t unit) { return Contains(kChapterUnits, unit); }

int64_t NumeralValue(std::u32string_view numeral) {
  if (numeral.empty()) return -1;
  const bool has_multiplier =
      std::any_of(numeral.begin(), numeral.end(), [](char32_t c) { return MultiplierOf(c) > 0; });
  if (!has_multiplier) {
    // Digit by digit: 12, １２, 一〇一, and any number of leading zeros.
    int64_t value = 0;
    for (char32_t c : numeral) {
      const int digit = DigitValue(c);
      if (digit < 0 || value > kLargestNumber / 10) return -1;
      value = value * 10 + digit;
    }
    return value;
  }
  // 两百零一, 十二, 一万二千: digits times their multipliers, 万 multiplying all before it.
  int64_t total = 0, section = 0, digit = -1;
  for (char32_t c : numeral) {
    const int64_t multiplier = MultiplierOf(c);
    if (multiplier == 0) {
      digit = DigitValue(c);
      if (digit < 0) return -1;
    } else if (multiplier == 10000) {
      total += section + std::max<int64_t>(digit, 0);
      if (total > kLargestNumber / 10000) return -1;  // 一万万万万万 and longer
      total *= 10000;
      section = 0, digit = -1;
    } else {
      section += (digit < 0 ? 1 : digit) * multiplier;
      if (section > kLargestNumber) return -1;  // 九千九千九千… adds up without a 万
      digit = -1;
    }
  }
  const int64_t value = total + section + std::max<int64_t>(digit, 0);
  return value > kLargestNumber ? -1 : value;
}

namespace {

// A short name alone: 考城隍, 画皮; whether it stands as a title the book decides.
std::optional<HeadingShape> TitledShape(std::u32string_view line) {
  const int length = static_cast<int>(line.size());
  if (length < kShortestStoryTitle || length > kLongestStoryTitle ||
      !std::all_of(line.begin(), line.end(), IsHan) ||
      (std::all_of(line.begin(), line.end(), IsNumeral) &&  // 十一: a part of a story
       NumeralValue(line) <= kMostPartsOfAStory) ||
      std::find(kLabels.begin(), kLabels.end(), line) != kLabels.end()) {
    return std::nullopt;
  }
  HeadingShape shape;
  shape.kind = HeadingKind::kTitled;
  shape.separated = true;
  shape.title_length = length;
  shape.title_start = line[0];
  return shape;
}

// What a download puts before a heading: decoration, a site's or book's name in brackets,
// a label. A bracket that holds a heading stays: 【第三回】风雪山神庙.
std::u32string_view WithoutDebris(std::u32string_view line) {
  for (;;) {
    const size_t before = line.size();
    while (!line.empty() && Contains(kDecorations, line.front())) line.remove_prefix(1);
    while (!line.empty() && Contains(kDecorations, line.back())) line.remove_suffix(1);
    line = TrimSpaces(line);
    if (!line.empty() && Contains(kOpenBrackets, line[0])) {
      const size_t close = line.find_first_of(kCloseBrackets);
      const std::u32string_view inside = TrimSpaces(line.substr(1, close - 1));
      if (close != std::u32string_view::npos && close + 1 < line.size() && !inside.empty() &&
          inside[0] != U'第' && inside[0] != U'卷' && !IsNumeral(inside[0]) &&
          !StartsWithWord(inside, U"CHAPTER")) {
        line = TrimSpaces(line.substr(close + 1));
      }
    }
    for (std::u32string_view label : kLabels) {
      if (line.substr(0, label.size()) == label && line.size() > label.size()) {
        line = TrimSpaces(line.substr(label.size()));
      }
    }
    if (line.size() == before) return line;
  }
}

}  // namespace

std::optional<HeadingShape> ShapeOfHeading(std::u32string_view line) {
  line = WithoutDebris(TrimSpaces(line));
  // A heading in brackets: 【第一章】, 〔卷三〕, 〈考城隍〉.
  if (!line.empty() && Contains(kOpenBrackets, line[0])) {
    line = TrimSpaces(line.substr(1));
    if (!line.empty() && Contains(kCloseBrackets, line.back())) line.remove_suffix(1);
  }
  if (line.empty()) return std::nullopt;
  if (line[0] == U'第') return NumberedShape(line);
  if (line[0] == U'卷') return VolumeShape(line);
  if (auto english = EnglishShape(line)) return english;
  if (auto special = SpecialShape(line)) return special;
  if (auto listed = ListedShape(line)) return listed;
  return TitledShape(line);
}

}  // namespace sablorin
