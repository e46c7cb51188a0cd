/*
 * Decodes byte texts for display, choosing GBK or UTF-8 for each text, for each path part, or for
 * each page through the page form. A GBK text with no lead byte skips the decoder.
 */
#include "shell/shown_text.h"

#include <QStringDecoder>
#include <algorithm>

#include "reader/byte_rules.h"

namespace sablorin {
namespace {

QString DecodeUtf8(std::string_view bytes) {
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QString DecodeIn(TextForm form, std::string_view bytes) {
  return form == TextForm::kUtf8 ? DecodeUtf8(bytes) : DecodeGbk(bytes);
}

}  // namespace

QString DecodeGbk(std::string_view bytes) {
  if (std::none_of(bytes.begin(), bytes.end(), IsLeadByte)) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  // Stateless: a lead byte that ends one text is not held back for the next.
  static QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString DecodeShownText(std::string_view bytes) { return DecodeIn(FormOfShownText(bytes), bytes); }

QString DecodePath(std::string_view bytes) {
  QString shown;
  // Decodes each slash-separated part alone and puts the slashes back: "/a/b" gives the parts "",
  // "a" and "b", and a trailing slash yields an empty last part.
  for (size_t start = 0;;) {
    const size_t slash = bytes.find('/', start);
    shown += DecodeShownText(bytes.substr(start, slash - start));
    if (slash == std::string_view::npos) return shown;
    shown += u'/';
    start = slash + 1;
  }
}

// The form comes from page state, so the texts of one page decode alike until Reset.
QString ContentDecoder::Decode(std::string_view bytes) { return DecodeIn(form_.Of(bytes), bytes); }

}  // namespace sablorin
