// setup.ini in each form (bytes, UTF-16 either way round): a path of any bytes and any text
// of the program's are stored and read back byte for byte, the file keeps its form, and an
// entry not written keeps its value.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "reader/ini_file.h"
#include "reader/settings_text.h"

namespace {

using namespace sablorin;
using fuzz::Require;

constexpr std::string_view kMarks[] = {"", "\xFF\xFE", "\xFE\xFF"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  const std::string_view mark = kMarks[input.Byte() % std::size(kMarks)];
  const std::string path(input.Until('\n'));
  const std::string text(input.Until('\n'));
  std::string file = std::string(mark) + std::string(input.Rest());
  const std::string_view form = std::string_view(file).substr(0, 2);
  const bool utf16 = form == kMarks[1] || form == kMarks[2];
  if (utf16) file.resize(file.size() & ~size_t{1});  // whole units

  const auto other = LookUpSetting(file, "other", "1");
  const auto stored = StoreSettings(file, {{"suming", "1", path}});
  if (IniCanStore("suming", "1", path)) Require(stored.has_value(), "any path can be stored");
  if (stored) {
    Require(LookUpSetting(*stored, "suming", "1") == path, "a path reads back byte for byte");
    Require(LookUpSetting(*stored, "other", "1") == other, "other entries keep their values");
    Require(!utf16 || stored->substr(0, 2) == form, "the file keeps its form");
  }
  if (const auto with_text = StoreSettings(file, {{"fanye", "1", text}})) {
    Require(LookUpSetting(*with_text, "fanye", "1") == text, "a text stored reads back");
  }
  return 0;
}
