#include "toolkit/text_form.h"

#include <algorithm>

#include "reader/byte_rules.h"
#include "reader/utf8.h"

namespace sablorin {
namespace {

bool HasHighByte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), IsLeadByte);
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = Utf8SequenceLength(bytes.substr(i, 4));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace

TextForm FormOfShownText(std::string_view bytes) {
  return HasHighByte(bytes) && IsValidUtf8(bytes) ? TextForm::kUtf8 : TextForm::kGbk;
}

TextForm PageTextForm::Of(std::string_view bytes) {
  if (!decided_ && HasHighByte(bytes)) {
    decided_ = true;
    form_ = IsValidUtf8(bytes) ? TextForm::kUtf8 : TextForm::kGbk;
  }
  return form_;
}

}  // namespace sablorin
