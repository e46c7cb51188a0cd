#include "app/command_line.h"

namespace sablorin {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_end = false;
  bool wants_book = false;  // an option that reports on a book came, its FILE not yet
  for (const std::string& argument : arguments) {
    if (wants_book) {
      line.book = argument;
      wants_book = false;
    } else if (!options_end && (argument == "--chapters" || argument == "--encoding")) {
      if (line.action != CommandLine::Action::kRun || !line.book.empty()) {
        return {CommandLine::Action::kRefuse, "", "one book at a time: " + argument};
      }
      line.action = argument == "--chapters" ? CommandLine::Action::kChapters
                                             : CommandLine::Action::kEncoding;
      wants_book = true;
    } else if (!options_end && argument == "--") {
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
  if (wants_book) return {CommandLine::Action::kRefuse, "", arguments.back() + " needs a FILE"};
  return line;
}

std::string UsageText() {
  return "Usage: sablorin [FILE]\n"
         "   or: sablorin --chapters FILE | --encoding FILE\n"
         "A reader for plain-text books: opens FILE (or the one chosen in the window) where\n"
         "the reader left it.\n"
         "\n"
         "      --chapters FILE  print each chapter heading of FILE: its byte offset, a tab\n"
         "                       and the heading in UTF-8; no window is opened\n"
         "      --encoding FILE  print the encoding FILE is read in: GB18030, Big5, UTF-8,\n"
         "                       UTF-16LE or UTF-16BE\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n";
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
