#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "reader/chapter_rules.h"

// Which of the lines that read like headings are the book's chapters: decided with the whole
// book in view, by named rules that each can be switched off to see what it is for.
namespace sablorin {

struct Chapter {
  int64_t offset = 0;  // the first byte of the heading's line
  std::string title;   // the line, trimmed, in UTF-8
  int level = 1;       // 0 for volumes, 1 for chapters
  bool operator==(const Chapter&) const = default;
};

/** A line that reads like a heading, with what the lines around it say. */
struct HeadingFound {
  int64_t offset = 0;
  std::string title;
  HeadingShape shape;
  int64_t text_line = 0;  // how many non-blank lines come before it
  bool indented = false;
  // Between blank lines, or at the margin before an indented paragraph.
  bool alone = false;
};

enum class ChoiceRule {
  kClosingLine,           // 第一卷 完 ends a part and starts none
  kLongTitle,             // a title longer than any heading's is a sentence
  kProseTitle,            // a title with the punctuation of running text is no heading…
  kProseTitleOnTheCount,  // …unless it is set off and its number is the one the count expects
  kMentionedUnit,         // a unit used once beside the book's own is a mention
  kSeparatedWord,         // 后记得那天 is no 后记: a word heading is set off from its title
  kGluedOnTheCount,      // 第三章重生 goes on the count; 第五回合 in running text does not
  kGluedParticle,        // 第一章的… is running text
  kGluedMargin,          // a glued heading stands where the book's clear headings stand
  kGluedAmongClear,      // in a book that sets its headings off, a glued one needs company
  kGluedStyle,           // a book that glues its headings needs no clear ones
  kNumberedTitlesAlone,  // 001 标题 numbers chapters only in a book without 第 headings
  kSeriesSpacing,        // chapters have text between them; a list's lines stand together
  kSeriesFormat,         // a series writes its numbers one way: 001 标题, not 2、
  kSeriesGaps,           // a numbered series survives a skipped or repeated number
  kSeriesRestarts,       // and starts again after a volume
  kRepeatUnderItsTitle,  // a number given twice is the same chapter twice, not a list's item
  kCountOnlyOnTheCount,  // 051日本 is a chapter where 051 is due; 4 月 25 日 elsewhere is text
  kSeriesPieces,         // a chain goes on after a long gap, or starts again unannounced
  kSeriesCoversTheBook,  // a numbered list stays in one place; chapters run through the book
  kSeriesAtTheirMargin,  // a numbered line in the text stands where the text does
  kTitledStories,        // a collection's stories are short names standing alone
  kStoriesNeedText,      // names on lines in a row are a poem, a list, a title and its author
  kLabelName,            // a name that stands in every story is a label: 注释, 译文
  kStoriesAtTheirMargin,  // a story's name stands where the book's other names stand
  kBookNameLine,          // the first line of a collection names the book, not a story
  kListRun,               // three headings of one unit in a row are a list
  kTableOfContents,       // a run of headings that come again later is a table of contents
  kRepeatedLine,          // the same heading twice in a row is one heading
  kVolumeLevel,           // volumes stand above chapters only where there are chapters
  kCount
};
using ChoiceRules = std::bitset<static_cast<size_t>(ChoiceRule::kCount)>;

/** Every rule on; a test switches one off to show what goes wrong without it. */
inline ChoiceRules AllChoiceRules() { return ChoiceRules().set(); }

/** The headings that the whole book bears out as chapters. */
std::vector<Chapter> SelectChapters(std::vector<HeadingFound> found,
                                    ChoiceRules rules = AllChoiceRules());

/** What can be shown while the scan runs: the headings that are clear on their own. */
std::vector<Chapter> ClearChapters(std::span<const HeadingFound> found);

}  // namespace sablorin
