// Encoding detection and conversion over any bytes: detection decides, a byte order mark
// decides it, and the text converted to UTF-8 and back is the same text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "reader/encoding.h"
#include "reader/os_file.h"
#include "reader/utf8.h"

namespace {

using namespace sablorin;
using fuzz::Require;

bool IsOneOf(TextEncoding encoding) {
  for (const TextEncoding known : kAllEncodings) {
    if (known == encoding) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const TextEncoding chosen = input.Encoding();
  const std::string_view start = input.Until('\x1F');
  std::vector<std::string_view> samples;
  for (std::string_view rest = input.Rest(); !rest.empty();) {
    const size_t at = rest.find('\x1F');
    samples.push_back(rest.substr(0, at));
    rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + 1);
  }
  const TextEncoding detected = DetectEncoding(start, samples);
  Require(IsOneOf(detected), "detection decides");
  Require(DetectEncoding(start, samples) == detected, "detection decides alike every time");
  for (const auto& [mark, encoding] :
       {std::pair<std::string_view, TextEncoding>{"\xEF\xBB\xBF", TextEncoding::kUtf8},
        {"\xFF\xFE", TextEncoding::kUtf16Le},
        {"\xFE\xFF", TextEncoding::kUtf16Be}}) {
    if (start.substr(0, mark.size()) == mark) {
      Require(detected == encoding, "a byte order mark decides");
      break;
    }
  }

  // The whole input as a book, sampled from its file.
  const os::OpenResult opened =
      os::OpenForReading(fuzz::WriteFile("book.txt", std::string_view(
                                                         reinterpret_cast<const char*>(data), size)));
  Require(opened.handle >= 0, "the book opens");
  Require(IsOneOf(DetectFileEncoding(opened.handle)), "a file's detection decides");
  os::Close(opened.handle);

  const std::string text = ToUtf8(start, chosen);
  Require(ValidUtf8(text) == text, "text converted is UTF-8");
  if (const auto bytes = FromUtf8(text, chosen)) {
    Require(ToUtf8(*bytes, chosen) == text, "text converted there and back is the same text");
  }
  return 0;
}
