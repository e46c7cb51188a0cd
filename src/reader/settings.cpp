#include "reader/settings.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string_view>

#include "reader/ini_file.h"
#include "reader/os_file.h"
#include "reader/os_store.h"
#include "reader/settings_location.h"
#include "reader/settings_store.h"
#include "reader/settings_text.h"
#include "reader/text.h"

namespace sablorin {
namespace {

constexpr size_t kLongestValue = 10239;

std::deque<std::function<void()>>& KeptWrites() {
  static std::deque<std::function<void()>> writes;
  return writes;
}

std::optional<std::string>& DirectoryOverride() {
  static std::optional<std::string> directory;
  return directory;
}

struct PinnedFolder {
  std::mutex mutex;
  int pins = 0;
  uint64_t pin = 0;  // counts the pins, a new one each time the first is made
  std::optional<std::string> folder;
};

PinnedFolder& Pinned() {
  static PinnedFolder pinned;
  return pinned;
}

std::string DecideSettingsFolder() {
  const std::string program = ProgramDirectory();
  const std::string beside = ConcatText(program, "/setup.ini");
  // Only a folder of the user's own that nobody else may write holds the settings.
  const bool trusted = os::StoreFolder::Open(program, false).held();
  const ProgramFolderFacts facts = {os::InSystemFolder(program), trusted && os::MayWrite(beside),
                                    trusted && os::MayWrite(program)};
  if (SettingsBesideProgram(facts)) return program;
  const std::string user = os::UserConfigFolder();
  return user.empty() ? program : user;
}

std::string_view SkipLeadingControlBytes(std::string_view s) {
  while (!s.empty() && s.front() >= 0x01 && s.front() <= 0x20) s.remove_prefix(1);
  return s;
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
  StoreWaitingChanges(std::chrono::seconds(1));
  DirectoryOverride() = directory;
  std::lock_guard<std::mutex> lock(Pinned().mutex);
  Pinned().folder.reset();
  ++Pinned().pin;  // what a pin read belonged to the folder before
}

std::string SettingsFolder() {
  PinnedFolder& pinned = Pinned();
  std::lock_guard<std::mutex> lock(pinned.mutex);
  if (pinned.pins == 0) return DecideSettingsFolder();
  if (!pinned.folder) pinned.folder = DecideSettingsFolder();
  return *pinned.folder;
}

SettingsPin::SettingsPin() {
  std::lock_guard<std::mutex> lock(Pinned().mutex);
  if (Pinned().pins++ == 0) ++Pinned().pin;
}

uint64_t LivingSettingsPin() {
  std::lock_guard<std::mutex> lock(Pinned().mutex);
  return Pinned().pins > 0 ? Pinned().pin : 0;
}

SettingsPin::~SettingsPin() {
  std::lock_guard<std::mutex> lock(Pinned().mutex);
  if (--Pinned().pins == 0) Pinned().folder.reset();
}

std::string SettingsFile() { return ConcatText(SettingsFolder(), "/setup.ini"); }

std::string ReadSetting(const std::string& section, const std::string& key,
                        const std::string& default_value) {
  FlushKeptWrites();
  const std::string file = SettingsFile();
  const std::string_view path = SkipLeadingControlBytes(file);
  const std::string_view section_name = SkipLeadingControlBytes(section);
  const std::string_view key_name = SkipLeadingControlBytes(key);
  if (path.empty() || section_name.empty() || key_name.empty()) return "";
  const os::StoreRead read = ReadBesideSettings("setup.ini");
  std::string value = default_value;
  if (read.content) {
    if (auto stored = LookUpSetting(*read.content, section_name, key_name))
      value = std::move(*stored);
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
  return ChangeBesideSettings("setup.ini", [entries](const std::optional<std::string>& old) {
    return StoreSettings(old, entries);
  });
}

}  // namespace sablorin
