#pragma once

#include <string>
#include <vector>

namespace sablorin {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kRefuse, kChapters, kEncoding } action = Action::kRun;
  std::string book;     // the book to open or report on, bytes as given; "" for none
  std::string message;  // why it was refused
};

/** What the arguments after the program's name ask for. Paths are never converted. */
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/** The text of --help and of --version. */
std::string UsageText();
std::string VersionText();

}  // namespace sablorin
