#include "shell/shown_text.h"

#include <QStringDecoder>
#include <algorithm>

#include "reader/byte_rules.h"

namespace sablorin {
namespace {

bool HasHighByte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), IsLeadByte);
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    int extra;
    uint32_t code;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, code = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, code = b & 0x07;
    } else {
      return false;
    }
    if (i + extra >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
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
