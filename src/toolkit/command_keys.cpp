#include "toolkit/command_keys.h"

namespace sablorin {

std::string KeyChordText(KeyChord chord) {
  static constexpr std::string_view kKeyNames[] = {"",  "B",  "F",      "G",       "O",
                                                   "T", "F3", "PageUp", "PageDown"};
  static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::kPageDown) + 1);
  std::string text;
  if (chord.modifiers & kCtrl) text += "Ctrl+";
  if (chord.modifiers & kAlt) text += "Alt+";
  if (chord.modifiers & kShift) text += "Shift+";
  return text + std::string(kKeyNames[static_cast<size_t>(chord.key)]);
}

}  // namespace sablorin
