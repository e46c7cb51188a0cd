#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/settings_text.h"

// setup.ini in the program's directory, read and written at the moment a value is
// needed: nothing is cached, so two copies of the program see each other's writes. Each
// write holds a lock from its read to its replace, so that no copy undoes another's entry.
namespace sablorin {

/** The directory of the running program, without a trailing separator. */
std::string ProgramDirectory();

/** Tests run the program's logic from a directory of their own. */
void SetProgramDirectoryForTesting(const std::string& directory);

/** Where the settings live: the program's directory when it is the user's own, else the
 * user's configuration folder (see settings_location.h). */
std::string SettingsFolder();

/**
 * While one lives, SettingsFolder decides once and gives the same folder, and each file beside
 * the settings is read once until this process changes one: start-up reads the settings a
 * few dozen times, and each read took a few milliseconds of system calls under Windows.
 */
class SettingsPin {
 public:
  SettingsPin();
  ~SettingsPin();
  SettingsPin(const SettingsPin&) = delete;
  SettingsPin& operator=(const SettingsPin&) = delete;
};

/** The pin that lives now, a number of its own for each, or 0 when none does. */
uint64_t LivingSettingsPin();

/** SettingsFolder joined with "/setup.ini". */
std::string SettingsFile();

/** The stored value, cut to 10,239 bytes, or `default_value` when there is none. */
std::string ReadSetting(const std::string& section, const std::string& key,
                        const std::string& default_value);

/** Stores the value; false leaves the old file as it was. */
bool WriteSetting(const std::string& section, const std::string& key, const std::string& value);

/** Stores entries that belong together in one write: all of them, or none. */
bool WriteSettings(const std::vector<SettingEntry>& entries);

/**
 * Keeps a write of the settings (or the places) for later, so that it need not delay what
 * the reader sees. Kept writes run in the order they were kept: all of them before any
 * other read or write of the settings or the places, or at FlushKeptWrites.
 */
void KeepWrite(std::function<void()> write);
void FlushKeptWrites();

}  // namespace sablorin
