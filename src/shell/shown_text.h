#pragma once

#include <QString>
#include <string_view>

// Texts are bytes; these turn them into what the user sees. Bytes are GBK (as Windows code
// page 936 reads them) unless they are valid UTF-8 holding a byte of 0x80 or above, the
// usual form of Linux paths and of many books. A text is always decoded whole.
namespace sablorin {

bool IsUtf8WithHighBytes(std::string_view bytes);
QString DecodeGbk(std::string_view bytes);
/** GBK or UTF-8, decided for this text alone. */
QString DecodeShownText(std::string_view bytes);

// The text view decides once per content: the first text with a byte of 0x80 or above
// after a clear fixes the encoding of the texts that follow, so one short GBK line that
// happens to be valid UTF-8 does not switch a GBK page.
class ContentDecoder {
 public:
  QString Decode(std::string_view bytes);
  void Reset() { encoding_ = Encoding::kUndecided; }

 private:
  enum class Encoding { kUndecided, kGbk, kUtf8 };
  Encoding encoding_ = Encoding::kUndecided;
};

}  // namespace sablorin
