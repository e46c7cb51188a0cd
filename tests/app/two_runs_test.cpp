// Two runs of the program at once, as real processes on Qt's offscreen platform: the second
// hands its book to the first and ends; one that cannot reach the first reads on its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reader/places.h"
#include "reader/settings.h"
#include "support/numbered_book.h"
#include "support/temp_dir.h"

namespace sablorin {
namespace {

using namespace testing;
using std::chrono::seconds;

// Sanitised builds take a while to start.
constexpr seconds kStartTime(30);

class TwoRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program in a folder of its own, where it keeps its settings.
    std::filesystem::create_directory(dir_.File("program"));
    program_ = dir_.File("program/sablorin");
    std::error_code linked;
    std::filesystem::create_hard_link(SABLORIN_PROGRAM, program_, linked);
    if (linked) std::filesystem::copy_file(SABLORIN_PROGRAM, program_);
    ::mkdir(dir_.File("run").c_str(), 0700);
    std::filesystem::create_directory(dir_.File("books"));
    book_a_ = dir_.Write("books/a.txt", NumberedBook(1500));
    book_b_ = dir_.Write("books/b.txt", NumberedBook(700, 'M'));
    SetProgramDirectoryForTesting(dir_.File("program"));
  }
  void TearDown() override {
    for (const pid_t run : runs_) {
      ::kill(run, SIGCONT);
      ::kill(run, SIGKILL);
      ::waitpid(run, nullptr, 0);
    }
  }

  // Starts the program with `arguments` from the folder `folder`.
  pid_t Run(const std::string& folder, const std::vector<std::string>& arguments) {
    const pid_t run = ::fork();
    if (run == 0) {
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("XDG_RUNTIME_DIR", dir_.File("run").c_str(), 1);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      std::vector<char*> argv{program_.data()};
      for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(program_.c_str(), argv.data());
      ::_exit(127);
    }
    runs_.push_back(run);
    return run;
  }

  // The run's exit code once it ended within `within`; nothing while it runs on.
  std::optional<int> ExitOf(pid_t run, seconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    do {
      int status = 0;
      if (::waitpid(run, &status, WNOHANG) == run) {
        std::erase(runs_, run);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }

  // Whether the settings come to name `book` within the start time.
  bool SettingsName(const std::string& book) {
    const auto end = std::chrono::steady_clock::now() + kStartTime;
    while (ReadSetting("suming", "1", "") != book) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  bool OnTheShelf(const std::string& book) {
    for (const Place& place : ReadPlaces().places()) {
      if (place.path == book) return true;
    }
    return false;
  }

  TempDir dir_;
  std::string program_;
  std::string book_a_;
  std::string book_b_;
  std::vector<pid_t> runs_;
};

TEST_F(TwoRunsTest, ALaterRunHandsItsBookToTheWindowOpenAndEnds) {
  const pid_t first = Run(dir_.path(), {book_a_});
  ASSERT_TRUE(SettingsName(book_a_));
  // From the books' folder, with a relative path, as a file manager or a terminal does.
  const pid_t second = Run(dir_.File("books"), {"b.txt"});
  EXPECT_EQ(ExitOf(second, kStartTime), 0) << "the second run ends";
  EXPECT_TRUE(SettingsName(book_b_)) << "the first window opened the book";
  EXPECT_FALSE(ExitOf(first, seconds(0))) << "and reads on";
  EXPECT_TRUE(OnTheShelf(book_a_));
  const pid_t bare = Run(dir_.path(), {});
  EXPECT_EQ(ExitOf(bare, kStartTime), 0) << "a run without a book only brings the window up";
  EXPECT_EQ(ReadSetting("suming", "1", ""), book_b_);
}

TEST_F(TwoRunsTest, ARunThatCannotReachTheWindowOpenReadsOnItsOwn) {
  const pid_t first = Run(dir_.path(), {book_a_});
  ASSERT_TRUE(SettingsName(book_a_));
  ::kill(first, SIGSTOP);  // hung: it answers nobody
  const pid_t second = Run(dir_.path(), {book_b_});
  EXPECT_TRUE(SettingsName(book_b_)) << "the second run opened its book itself";
  EXPECT_FALSE(ExitOf(second, seconds(0)));
  EXPECT_TRUE(OnTheShelf(book_a_)) << "the first book's place is kept";
}

}  // namespace
}  // namespace sablorin
