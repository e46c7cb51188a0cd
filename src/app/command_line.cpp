#include "app/command_line.h"

namespace sablorin {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_end = false;
  for (const std::string& argument : arguments) {
    if (!options_end && argument == "--") {
      options_end = true;
    } else if (!options_end && (argument == "--help" || argument == "-h")) {
      return {CommandLine::Action::kHelp, "", ""};
    } else if (!options_end && argument == "--version") {
      return {CommandLine::Action::kVersion, "", ""};
    } else if (!options_end && argument.size() > 1 && argument[0] == '-') {
      return {CommandLine::Action::kRefuse, "", "unknown option: " + argument};
    } else if (line.book.empty()) {
      line.book = argument;
    } else {
      return {CommandLine::Action::kRefuse, "", "one book at a time: " + argument};
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: sablorin [FILE]\n"
         "A reader for plain-text books: opens FILE (or the one chosen in the window) where\n"
         "the reader left it.\n"
         "\n"
         "  -h, --help     show this help and exit\n"
         "      --version  show the version and exit\n";
}

std::string VersionText() {
  return "Sablorin " SABLORIN_VERSION
         "\n"
         "Copyright (C) 2026 the Sablorin developers\n"
         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace sablorin
