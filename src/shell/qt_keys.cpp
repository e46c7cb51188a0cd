/*
 * Maps the toolkit's key chords to Qt key sequences: the key indexes a table kept in Key enum
 * order, and each modifier flag adds its Qt modifier.
 */
#include "shell/qt_keys.h"

namespace sablorin {

QKeySequence ToQKeySequence(KeyChord chord) {
  static constexpr Qt::Key kKeys[] = {Qt::Key_unknown, Qt::Key_B,      Qt::Key_F,
                                      Qt::Key_G,       Qt::Key_O,      Qt::Key_T,
                                      Qt::Key_F3,      Qt::Key_PageUp, Qt::Key_PageDown};
  // The build fails unless the table has one entry for each value up to kPageDown.
  static_assert(std::size(kKeys) == static_cast<size_t>(Key::kPageDown) + 1);
  // kNone gives an empty sequence, which means no shortcut.
  if (chord.key == Key::kNone) return {};
  Qt::KeyboardModifiers modifiers;
  if (chord.modifiers & kCtrl) modifiers |= Qt::ControlModifier;
  if (chord.modifiers & kAlt) modifiers |= Qt::AltModifier;
  if (chord.modifiers & kShift) modifiers |= Qt::ShiftModifier;
  return QKeySequence(QKeyCombination(modifiers, kKeys[static_cast<size_t>(chord.key)]));
}

}  // namespace sablorin
