#pragma once

#include <QString>
#include <string_view>

#include "toolkit/text_form.h"

// Texts are bytes; these turn them into what the user sees, in the forms toolkit/text_form.h
// gives. GBK is read as Windows code page 936 reads it. A text is always decoded whole.
namespace sablorin {

/** The window's own texts as designed. */
QString DecodeGbk(std::string_view bytes);
/** Any other text given to an operation: GBK or UTF-8, decided for this text alone. */
QString DecodeShownText(std::string_view bytes);
/** A path, each part between slashes decided on its own: a GBK name may lie in a UTF-8
 * folder. No byte of a GBK or UTF-8 character is a slash. */
QString DecodePath(std::string_view bytes);

/** The texts of a page without a named encoding, in the form its first high byte decides. */
class ContentDecoder {
 public:
  QString Decode(std::string_view bytes);
  void Reset() { form_.Reset(); }

 private:
  PageTextForm form_;
};

}  // namespace sablorin
