#pragma once

#include <string>

// setup.ini in the program's directory, read and written at the moment a value is
// needed: nothing is cached, so two copies of the program see each other's writes.
namespace sablorin {

/** The directory of the running program, without a trailing separator. */
std::string ProgramDirectory();

/** Tests run the program's logic from a directory of their own. */
void SetProgramDirectoryForTesting(const std::string& directory);

/** ProgramDirectory joined with "/setup.ini". */
std::string SettingsFile();

/** The stored value, cut to 10,239 bytes, or `default_value` when there is none. */
std::string ReadSetting(const std::string& section, const std::string& key,
                        const std::string& default_value);

/** Stores the value by replacing the file whole; false leaves the old file as it was. */
bool WriteSetting(const std::string& section, const std::string& key, const std::string& value);

}  // namespace sablorin
