#include "reader/settings.h"

#include <cstdlib>
#include <deque>
#include <optional>
#include <string_view>

#include "reader/ini_file.h"
#include "reader/os_file.h"
#include "reader/os_store.h"
#include "reader/os_transcode.h"
#include "reader/settings_location.h"
#include "reader/text.h"

namespace sablorin {
namespace {

constexpr size_t kLongestValue = 10239;
// The program's texts are GBK; GB18030 reads the same bytes and can hold every character
// that a UTF-16 settings file may.
constexpr char kProgramEncoding[] = "GB18030";

struct Utf16Form {
  std::string_view mark;
  const char* encoding;
};
constexpr Utf16Form kUtf16Forms[] = {{"\xFF\xFE", "UTF-16LE"}, {"\xFE\xFF", "UTF-16BE"}};

// The settings as the program's bytes, and the UTF-16 form the file keeps, if any.
struct SettingsText {
  std::string content;
  const Utf16Form* utf16 = nullptr;
};

std::deque<std::function<void()>>& KeptWrites() {
  static std::deque<std::function<void()>> writes;
  return writes;
}

std::optional<std::string>& DirectoryOverride() {
  static std::optional<std::string> directory;
  return directory;
}

std::string_view SkipLeadingControlBytes(std::string_view s) {
  while (!s.empty() && s.front() >= 0x01 && s.front() <= 0x20) s.remove_prefix(1);
  return s;
}

// Nothing when the file exists but cannot be read or decoded; `missing` tells it apart.
std::optional<SettingsText> Load(const std::string& path, bool* missing = nullptr) {
  std::optional<std::string> bytes = os::ReadWholeFile(path, missing);
  if (!bytes) return std::nullopt;
  for (const Utf16Form& form : kUtf16Forms) {
    if (bytes->rfind(form.mark, 0) != 0) continue;
    std::optional<std::string> content = os::Transcode(
        std::string_view(*bytes).substr(form.mark.size()), form.encoding, kProgramEncoding);
    if (!content) return std::nullopt;
    return SettingsText{std::move(*content), &form};
  }
  return SettingsText{std::move(*bytes), nullptr};
}

// The file's bytes for the settings, in the form the file had; nothing if they do not fit it.
std::optional<std::string> Encode(const SettingsText& text) {
  if (!text.utf16) return text.content;
  std::optional<std::string> bytes =
      os::Transcode(text.content, kProgramEncoding, text.utf16->encoding);
  if (!bytes) return std::nullopt;
  return std::string(text.utf16->mark) + *bytes;
}

}  // namespace

void KeepWrite(std::function<void()> write) { KeptWrites().push_back(std::move(write)); }

void FlushKeptWrites() {
  // A kept write stores through the functions that flush: those calls find the queue
  // being drained here and go on, so every write still runs in order.
  static bool flushing = false;
  if (flushing) return;
  flushing = true;
  while (!KeptWrites().empty()) {
    const std::function<void()> write = std::move(KeptWrites().front());
    KeptWrites().pop_front();
    write();
  }
  flushing = false;
}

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
  FlushKeptWrites();  // what was kept belongs to the folder before
  DirectoryOverride() = directory;
}

std::string SettingsFolder() {
  const std::string program = ProgramDirectory();
  const std::string beside = ConcatText(program, "/setup.ini");
  const ProgramFolderFacts facts = {IsSystemFolder(program), os::MayWrite(beside),
                                    os::OwnsFolder(program) && os::MayWrite(program)};
  if (SettingsBesideProgram(facts)) return program;
  const std::string user = UserSettingsFolder(std::getenv("XDG_CONFIG_HOME"), os::HomeFolder());
  return user.empty() ? program : user;
}

std::string SettingsFile() { return ConcatText(SettingsFolder(), "/setup.ini"); }

std::string FileToWrite(std::string_view name) {
  const std::string folder = SettingsFolder();
  os::MakeFolders(folder);  // the user's configuration folder is made by the first write
  return os::FinalTarget(ConcatText(folder, "/", name));
}

std::string ReadSetting(const std::string& section, const std::string& key,
                        const std::string& default_value) {
  FlushKeptWrites();
  const std::string file = SettingsFile();
  const std::string_view path = SkipLeadingControlBytes(file);
  const std::string_view section_name = SkipLeadingControlBytes(section);
  const std::string_view key_name = SkipLeadingControlBytes(key);
  if (path.empty() || section_name.empty() || key_name.empty()) return "";
  const std::optional<SettingsText> text = Load(std::string(path));
  std::string value = default_value;
  if (text) {
    if (auto stored = IniLookup(text->content, section_name, key_name)) value = std::move(*stored);
  }
  if (value.size() > kLongestValue) value.resize(kLongestValue);
  return value;
}

bool WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
  return WriteSettings({{section, key, value}});
}

bool WriteSettings(const std::vector<SettingEntry>& entries) {
  FlushKeptWrites();
  for (const SettingEntry& entry : entries) {
    if (!IniCanStore(entry.section, entry.key, entry.value)) return false;
  }
  const std::string file = FileToWrite("setup.ini");
  // From the read to the replace no other copy of the program may write, or it would
  // undo this write's entries, or this write would undo its.
  const os::WriterLock lock(file);
  bool missing = false;
  std::optional<SettingsText> text = Load(file, &missing);
  // A file that exists but cannot be read must not be replaced by these entries alone.
  if (!text && !missing) return false;
  if (!text) text.emplace();
  for (const SettingEntry& entry : entries) {
    text->content = IniStore(text->content, entry.section, entry.key, entry.value);
  }
  const std::optional<std::string> bytes = Encode(*text);
  return bytes && os::StoreFile(file, *bytes);
}

}  // namespace sablorin
