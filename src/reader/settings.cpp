#include "reader/settings.h"

#include <optional>
#include <string_view>

#include "reader/ini_file.h"
#include "reader/os_file.h"
#include "reader/text.h"

namespace sablorin {
namespace {

constexpr size_t kLongestValue = 10239;

std::optional<std::string>& DirectoryOverride() {
  static std::optional<std::string> directory;
  return directory;
}

std::string_view SkipLeadingControlBytes(std::string_view s) {
  while (!s.empty() && s.front() >= 0x01 && s.front() <= 0x20) s.remove_prefix(1);
  return s;
}

}  // namespace

std::string ProgramDirectory() {
  if (DirectoryOverride()) return *DirectoryOverride();
  static const std::string directory = [] {
    const std::string program = os::ExecutablePath();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash);
  }();
  return directory;
}

void SetProgramDirectoryForTesting(const std::string& directory) {
  DirectoryOverride() = directory;
}

std::string SettingsFile() { return ConcatText(ProgramDirectory(), "/setup.ini"); }

std::string ReadSetting(const std::string& section, const std::string& key,
                        const std::string& default_value) {
  const std::string file = SettingsFile();
  const std::string_view path = SkipLeadingControlBytes(file);
  const std::string_view section_name = SkipLeadingControlBytes(section);
  const std::string_view key_name = SkipLeadingControlBytes(key);
  if (path.empty() || section_name.empty() || key_name.empty()) return "";
  const std::optional<std::string> content = os::ReadWholeFile(std::string(path));
  std::string value = default_value;
  if (content) {
    if (auto stored = IniLookup(*content, section_name, key_name)) value = std::move(*stored);
  }
  if (value.size() > kLongestValue) value.resize(kLongestValue);
  return value;
}

bool WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
  if (!IniCanStore(section, key, value)) return false;
  const std::string file = SettingsFile();
  bool missing = false;
  const std::optional<std::string> content = os::ReadWholeFile(file, &missing);
  // A file that exists but cannot be read must not be replaced by one entry alone.
  if (!content && !missing) return false;
  return os::ReplaceFileAtomically(file, IniStore(content.value_or(""), section, key, value));
}

}  // namespace sablorin
