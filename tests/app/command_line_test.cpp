#include "app/command_line.h"

#include <gtest/gtest.h>

namespace sablorin {
namespace {

TEST(CommandLine, TakesOneBookAndTheTwoInformationOptions) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string book;
  };
  const Case cases[] = {
      {{}, Action::kRun, ""},
      {{"/books/\xD6\xD0.txt"}, Action::kRun, "/books/\xD6\xD0.txt"},  // bytes as given
      {{"--help"}, Action::kHelp, ""},
      {{"-h", "book.txt"}, Action::kHelp, ""},
      {{"book.txt", "--version"}, Action::kVersion, ""},
      {{"--", "--help"}, Action::kRun, "--help"},  // a book of that name
      {{"-"}, Action::kRun, "-"},
      {{"--bogus"}, Action::kRefuse, ""},
      {{"a.txt", "b.txt"}, Action::kRefuse, ""},
      {{"--chapters", "book.txt"}, Action::kChapters, "book.txt"},
      {{"--encoding", "--help"}, Action::kEncoding, "--help"},  // FILE is taken as given
      {{"--chapters"}, Action::kRefuse, ""},
      {{"--encoding", "a.txt", "b.txt"}, Action::kRefuse, ""},
      {{"a.txt", "--chapters", "b.txt"}, Action::kRefuse, ""},
      {{"--chapters", "a.txt", "--encoding", "b.txt"}, Action::kRefuse, ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.book, c.book) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.action == Action::kRefuse, !line.message.empty());
  }
}

}  // namespace
}  // namespace sablorin
