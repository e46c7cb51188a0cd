#pragma once

// The look the reader chose, kept across runs in a [look] section of the settings that the
// design's entries do not read: the text and background colours of a day and a night
// scheme, the font size, and the window's size and state.
namespace sablorin {

/** Gives the window the look stored, when there is one; from the window's created event. */
void RestoreLook();

/** The sliders' handlers: the view takes the slider's value, kept once the reader lets go. */
void TextColourChosen();
void BackColourChosen();
void FontSizeChosen();

/** Handler of 日间/夜间: the colours of the other scheme, in one step. */
void DayNightChosen();

/** Keeps the window's size and state once it stops changing. */
void KeepWindowPlacement();

}  // namespace sablorin
