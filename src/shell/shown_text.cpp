#include "shell/shown_text.h"

#include <QStringDecoder>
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

QString DecodeUtf8(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

bool IsUtf8WithHighBytes(std::string_view bytes) {
  return HasHighByte(bytes) && IsValidUtf8(bytes);
}

QString DecodeGbk(std::string_view bytes) {
  if (!HasHighByte(bytes)) return QString::fromLatin1(bytes.data(), bytes.size());
  // Stateless: a lead byte that ends one text is not held back for the next.
  static QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString DecodeShownText(std::string_view bytes) {
  return IsUtf8WithHighBytes(bytes) ? DecodeUtf8(bytes) : DecodeGbk(bytes);
}

QString ContentDecoder::Decode(std::string_view bytes) {
  if (encoding_ == Encoding::kUndecided && HasHighByte(bytes)) {
    encoding_ = IsValidUtf8(bytes) ? Encoding::kUtf8 : Encoding::kGbk;
  }
  return encoding_ == Encoding::kUtf8 ? DecodeUtf8(bytes) : DecodeGbk(bytes);
}

}  // namespace sablorin
