#pragma once

#include <string_view>

// Which bytes a text holds, so that every shell shows it alike:
// - the window as designed and its commands (window_design.h, command_keys.h): GBK;
// - a page (AppendEditText): the book's encoding as SetEditTextEncoding names it, or, with
//   none named, the form of the page's first text with a byte of 0x80 or above (PageTextForm);
// - every other text an operation takes or gives: UTF-8 if it is valid UTF-8 with such a
//   byte, else GBK (FormOfShownText). File names and settings texts come in either form;
//   the handlers' own messages, what the reader types and what was decoded from a book are
//   UTF-8.
namespace sablorin {

enum class TextForm { kGbk, kUtf8 };

/** The form a text given to an operation is shown in. */
TextForm FormOfShownText(std::string_view bytes);

// A page without a named encoding is decided once: one short GBK line that happens to be
// valid UTF-8 does not switch a GBK page.
class PageTextForm {
 public:
  /** The form of `bytes`, the next text of the page. */
  TextForm Of(std::string_view bytes);
  /** A new page starts undecided. */
  void Reset() { decided_ = false; }

 private:
  bool decided_ = false;
  TextForm form_ = TextForm::kGbk;
};

}  // namespace sablorin
