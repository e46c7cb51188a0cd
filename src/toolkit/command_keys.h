#pragma once

#include <array>
#include <string>
#include <string_view>

#include "toolkit/toolkit.h"

// The window's commands beyond its design, each written once: its key, what it raises and
// its entry in the text view's context menu. Every shell builds its shortcuts and that menu
// from this table. Menu texts are GBK, like the window's; the readable form stands beside.
namespace sablorin {

enum class Key { kNone, kB, kF, kG, kO, kT, kF3, kPageUp, kPageDown };
enum KeyModifier : int { kNoModifier = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

struct KeyChord {
  int modifiers = kNoModifier;
  Key key = Key::kNone;
  friend constexpr bool operator==(KeyChord, KeyChord) = default;
};

/** Where a command stands in the context menu, after the edit commands. */
enum class MenuPlace {
  kNone,      // not in the menu
  kFinders,   // chapter list, find, go to, the encodings
  kChapters,  // the marks of the line under the mouse, after a separator
  kLook,      // the colours, last
};

/**
 * A command: the event it raises from `source` (a button's click reaches an enabled button
 * only, as a click would). The kEncodingChosen entry opens the list of encodings, each of
 * which raises it with its name for GetChosenEncoding.
 */
struct CommandRow {
  KeyChord keys;
  Control source;
  Event event;
  MenuPlace menu_place;
  std::string_view menu_text;
};

// clang-format off
inline constexpr auto kCommands = std::to_array<CommandRow>({
  {{kCtrl, Key::kO}, 按钮1, Event::kClicked, MenuPlace::kNone, ""},
  {{kCtrl, Key::kPageDown}, 按钮3, Event::kClicked, MenuPlace::kNone, ""},
  {{kCtrl, Key::kPageUp}, 按钮2, Event::kClicked, MenuPlace::kNone, ""},
  {{kCtrl, Key::kB}, kMainWindow, Event::kBookshelf, MenuPlace::kFinders,
   "\xCA\xE9\xBC\xDC" /* 书架 */},
  {{kCtrl, Key::kT}, kMainWindow, Event::kChapterList, MenuPlace::kFinders,
   "\xC4\xBF\xC2\xBC" /* 目录 */},
  {{kAlt, Key::kPageDown}, kMainWindow, Event::kNextChapter, MenuPlace::kNone, ""},
  {{kAlt, Key::kPageUp}, kMainWindow, Event::kPreviousChapter, MenuPlace::kNone, ""},
  {{kCtrl, Key::kF}, kMainWindow, Event::kFind, MenuPlace::kFinders,
   "\xB2\xE9\xD5\xD2" /* 查找 */},
  {{kNoModifier, Key::kF3}, kMainWindow, Event::kFindNext, MenuPlace::kNone, ""},
  {{kShift, Key::kF3}, kMainWindow, Event::kFindPrevious, MenuPlace::kNone, ""},
  {{kCtrl, Key::kG}, kMainWindow, Event::kGoTo, MenuPlace::kFinders,
   "\xCC\xF8\xD7\xAA" /* 跳转 */},
  {{}, kMainWindow, Event::kEncodingChosen, MenuPlace::kFinders, "\xB1\xE0\xC2\xEB" /* 编码 */},
  {{}, kMainWindow, Event::kMarkChapter, MenuPlace::kChapters,
   "\xC9\xE8\xCE\xAA\xD5\xC2\xBD\xDA" /* 设为章节 */},
  {{}, kMainWindow, Event::kUnmarkChapter, MenuPlace::kChapters,
   "\xB2\xBB\xCA\xC7\xD5\xC2\xBD\xDA" /* 不是章节 */},
  {{}, kMainWindow, Event::kChapterRule, MenuPlace::kChapters,
   "\xB0\xB4\xB4\xCB\xB8\xF1\xCA\xBD\xB2\xE9\xD5\xD2\xD5\xC2\xBD\xDA" /* 按此格式查找章节 */},
  {{}, kMainWindow, Event::kDayNight, MenuPlace::kLook,
   "\xC8\xD5\xBC\xE4/\xD2\xB9\xBC\xE4" /* 日间/夜间 */},
});
// clang-format on

constexpr bool EachKeyAndMenuEntryIsWrittenOnce() {
  for (size_t i = 0; i < kCommands.size(); ++i) {
    const CommandRow& row = kCommands[i];
    if (row.keys.key == Key::kNone && row.menu_place == MenuPlace::kNone) return false;
    if ((row.menu_place == MenuPlace::kNone) != row.menu_text.empty()) return false;
    for (size_t j = i + 1; j < kCommands.size(); ++j) {
      if (row.keys.key != Key::kNone && kCommands[j].keys == row.keys) return false;
      if (kCommands[j].source == row.source && kCommands[j].event == row.event) return false;
    }
  }
  return true;
}
static_assert(EachKeyAndMenuEntryIsWrittenOnce(),
              "a command needs a key or a menu entry, with a text exactly when in the menu; "
              "no key or command twice");

/** The last entry of the encodings list, which asks for detection again: 自动检测. */
inline constexpr std::string_view kDetectEncodingText = "\xD7\xD4\xB6\xAF\xBC\xEC\xB2\xE2";

/** The chord as the reader reads it: "Ctrl+PageDown", "Shift+F3". */
std::string KeyChordText(KeyChord chord);

}  // namespace sablorin
