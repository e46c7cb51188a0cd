#include "reader/places.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "reader/settings.h"
#include "support/temp_dir.h"

namespace sablorin {
namespace {

Place PlaceOf(std::string path, std::string_view first_bytes, std::string start = "0") {
  return {std::move(path), IdentityOf(first_bytes), 100, std::move(start), "x", 1700000000, "", ""};
}

// A shelf of `count` books "/0" .. as the places file holds it.
std::string ShelfText(size_t count) {
  std::string text = PlaceList().Serialise();
  for (size_t i = 0; i < count; ++i) {
    text += "0\t0\t100\t1700000000\t\t0\tx\t/" + std::to_string(i) + "\n";
  }
  return text;
}

TEST(Places, StoreEveryByteOfPathsAndTextsAndReadThemBack) {
  PlaceList list;
  list.Remember({std::string("/b\xD6\xD0\t%\n\r\x01 \xFF.txt", 14),
                 IdentityOf(std::string(2000, 'q')), 5'000'000'000, "5000000000",
                 "\xCA\xD7\xD2\xB3", 1800000000, "Big5", "5000000700"});
  list.Remember(PlaceOf("/a.txt", ""));
  const PlaceList read = PlaceList::Parse(list.Serialise());
  ASSERT_EQ(read.places().size(), 2u);
  const std::vector<Place> written = list.places();
  const std::vector<Place> read_back = read.places();
  for (size_t i = 0; i < 2; ++i) {
    const Place& a = written[i];
    const Place& b = read_back[i];
    EXPECT_EQ(b.path, a.path);
    EXPECT_EQ(b.identity, a.identity);
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.page_start, a.page_start);
    EXPECT_EQ(b.back_mark, a.back_mark);
    EXPECT_EQ(b.last_read, a.last_read);
    EXPECT_EQ(b.encoding, a.encoding);
    EXPECT_EQ(b.screen, a.screen);
  }
}

TEST(Places, DamagedLinesAndForeignFilesAreSkipped) {
  EXPECT_TRUE(PlaceList::Parse("something else\n").places().empty());
  const std::string text = PlaceList().Serialise() +
                           "zz\t1\t2\t3\t\t0\t0\t/bad-hex.txt\n"
                           "00\t1\t2\t3\t\t0\t0\t/bad%G0escape.txt\n"
                           "00\t1\t2\n"
                           "00\t1\t2\t3\t\t0\t0\t/good.txt";
  const PlaceList read = PlaceList::Parse(text);
  ASSERT_EQ(read.places().size(), 1u);
  EXPECT_EQ(read.places()[0].path, "/good.txt");
}

TEST(Places, FindsABookByItsStartThenByItsPath) {
  const std::string start_a(kFingerprintBytes, 'a');
  const std::string start_b(5000, 'b');
  PlaceList list;
  list.Remember(PlaceOf("/old/a.txt", start_a, "10"));
  list.Remember(PlaceOf("/b.txt", start_b, "20"));
  list.Remember(PlaceOf("/tiny.txt", "tiny", "30"));  // too short to know by its content

  struct Case {
    const char* path;
    std::string first_bytes;
    const char* found;  // its page start, or nullptr
  };
  const Case cases[] = {
      {"/new/a.txt", start_a, "10"},                 // moved
      {"/b.txt", start_b + "more chapters", "20"},   // grown, same path
      {"/elsewhere/b.txt", start_b + "more", "20"},  // grown and moved
      {"/b.txt", "changed start", "20"},             // the path is the fallback
      {"/other.txt", "tiny but longer", nullptr},    // short books go by path alone
      {"/tiny.txt", "tiny", "30"},
      {"/c.txt", std::string(5000, 'c'), nullptr},
  };
  for (const Case& c : cases) {
    const Place* place = list.Find(c.path, c.first_bytes);
    if (!c.found) {
      EXPECT_EQ(place, nullptr) << c.path;
    } else {
      ASSERT_NE(place, nullptr) << c.path;
      EXPECT_EQ(place->page_start, c.found) << c.path;
    }
  }
}

TEST(Places, RememberedBooksComeFirstOnceEachWithinTheBound) {
  PlaceList list = PlaceList::Parse(ShelfText(kMostPlaces - 1));
  const std::string start(2000, 'a');
  list.Remember(PlaceOf("/a.txt", start));
  list.Remember(PlaceOf("/b.txt", "b"));
  ASSERT_EQ(list.places().size(), kMostPlaces);
  EXPECT_EQ(list.places().front().path, "/b.txt");
  EXPECT_EQ(list.places().back().path, "/" + std::to_string(kMostPlaces - 3)) << "oldest gone";
  list.Remember(PlaceOf("/moved.txt", start));
  EXPECT_EQ(list.places().size(), kMostPlaces) << "the same book, found moved, is one entry";
  EXPECT_EQ(list.places().front().path, "/moved.txt");
  EXPECT_TRUE(list.Forget("/moved.txt"));
  EXPECT_FALSE(list.Forget("/moved.txt"));
}

TEST(Places, FilesThatShareTheirStartAreTwoBooksWhileBothAreThere) {
  testing::TempDir dir;
  const std::string book(100 * 1024, 'x');
  const std::string original = dir.Write("a.txt", book);
  const std::string copy = dir.Write("copy of a.txt", book);
  const std::string cut = dir.Write("a cut short.txt", book.substr(0, 80 * 1024));
  PlaceList list;
  for (const std::string& path : {original, copy, cut}) {
    list.Remember(PlaceOf(path, ReadBookStart(path).first_bytes));
  }
  EXPECT_EQ(list.places().size(), 3u) << "a copy and a truncated copy are books of their own";
  const std::string moved = dir.File("moved.txt");
  std::filesystem::rename(original, moved);
  list.Remember(PlaceOf(moved, ReadBookStart(moved).first_bytes));
  std::vector<std::string> paths;
  for (const Place& place : list.places()) paths.push_back(place.path);
  EXPECT_EQ(paths, (std::vector<std::string>{moved, cut, copy})) << "the moved one gave way";
}

TEST(Places, AFileThisVersionDoesNotKnowIsKeptNotReplaced) {
  for (const std::string foreign :
       {"sablorin places 2\nwhat a later version keeps\n", "some other program's list\n"}) {
    testing::TempDir dir;
    SetProgramDirectoryForTesting(dir.path());
    testing::TempDir::WriteTo(PlacesFile(), foreign);
    EXPECT_FALSE(UpdatePlaces([](PlaceList& list) { list.Remember(PlaceOf("/a.txt", "")); }));
    EXPECT_EQ(testing::ReadBytes(PlacesFile()), foreign);
    EXPECT_TRUE(ReadPlaces().places().empty());
  }
}

// Another copy of the program: a child process that runs `work` on the places of `folder`
// and exits with 0 when it succeeds (it may be ended at any moment).
#ifdef _WIN32
// On Windows, this test program started again to run only the disabled test named.
constexpr char kCopyFolder[] = "SABLORIN_PLACES_COPY";
using Copy = HANDLE;

Copy StartCopy(const char* test, const std::string& folder) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = std::string("\"") + self +
                        "\" --gtest_also_run_disabled_tests --gtest_filter=PlacesCopy." + test;
  SetEnvironmentVariableA(kCopyFolder, folder.c_str());  // the copy inherits it
  STARTUPINFOA start{};
  start.cb = sizeof(start);
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &start, &process);
  SetEnvironmentVariableA(kCopyFolder, nullptr);
  if (!started) return nullptr;
  CloseHandle(process.hThread);
  return process.hProcess;
}

int WaitForCopy(Copy copy) {
  WaitForSingleObject(copy, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(copy, &status);
  CloseHandle(copy);
  return static_cast<int>(status);
}

void EndCopy(Copy copy) {
  TerminateProcess(copy, 9);
  WaitForCopy(copy);
}

// The folder the copy works in, or nothing when this program is not a copy.
std::string CopyFolder() {
  char folder[MAX_PATH] = {};
  return GetEnvironmentVariableA(kCopyFolder, folder, MAX_PATH) ? folder : "";
}

TEST(PlacesCopy, DISABLED_RemembersTheirs) {
  if (CopyFolder().empty()) GTEST_SKIP();
  SetProgramDirectoryForTesting(CopyFolder());
  ASSERT_TRUE(UpdatePlaces([](PlaceList& list) { list.Remember(PlaceOf("/theirs.txt", "")); }));
}

TEST(PlacesCopy, DISABLED_WritesUntilEnded) {
  if (CopyFolder().empty()) GTEST_SKIP();
  SetProgramDirectoryForTesting(CopyFolder());
  for (int i = 1;; ++i) {
    UpdatePlaces(
        [i](PlaceList& list) { list.Remember(PlaceOf("/" + std::to_string(i % 1000), "")); });
  }
}

Copy StartTheirs(const std::string& folder) {
  return StartCopy("DISABLED_RemembersTheirs", folder);
}
Copy StartEndlessWriter(const std::string& folder) {
  return StartCopy("DISABLED_WritesUntilEnded", folder);
}
// A process starts slowly there: the writer is given time to be at work.
constexpr int kLeastKillMs = 300;
constexpr int kKills = 10;
constexpr int kKillSpreadUs = 3000;
#else
using Copy = pid_t;

Copy StartWork(const std::string& folder, const std::function<bool()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    SetProgramDirectoryForTesting(folder);
    ::_exit(work() ? 0 : 1);
  }
  return pid;
}

int WaitForCopy(Copy copy) {
  int status = 0;
  ::waitpid(copy, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void EndCopy(Copy copy) {
  ::kill(copy, SIGKILL);
  WaitForCopy(copy);
}

Copy StartTheirs(const std::string& folder) {
  return StartWork(folder, [] {
    return UpdatePlaces([](PlaceList& list) { list.Remember(PlaceOf("/theirs.txt", "")); });
  });
}
Copy StartEndlessWriter(const std::string& folder) {
  return StartWork(folder, [] {
    for (int i = 1;; ++i) {
      UpdatePlaces(
          [i](PlaceList& list) { list.Remember(PlaceOf("/" + std::to_string(i % 1000), "")); });
    }
    return true;
  });
}
constexpr int kLeastKillMs = 0;
constexpr int kKills = 100;
constexpr int kKillSpreadUs = 20000;  // a write of the shelf takes a few milliseconds
#endif

TEST(Places, WhatAnotherCopyStoredIsReadAgain) {
  testing::TempDir dir;
  SetProgramDirectoryForTesting(dir.path());
  ASSERT_TRUE(UpdatePlaces([](PlaceList& list) { list.Remember(PlaceOf("/mine.txt", "")); }));
  ASSERT_EQ(ReadPlaces().places().size(), 1u);
  ASSERT_EQ(WaitForCopy(StartTheirs(dir.path())), 0);
  ASSERT_TRUE(UpdatePlaces([](PlaceList& list) { list.Remember(PlaceOf("/mine2.txt", "")); }));
  const PlaceList list = ReadPlaces();
  ASSERT_EQ(list.places().size(), 3u) << "the other copy's book was kept";
  EXPECT_EQ(list.places()[1].path, "/theirs.txt");
}

TEST(Places, AWriterKilledAtAnyMomentLeavesTheFileWhole) {
  testing::TempDir dir;
  SetProgramDirectoryForTesting(dir.path());
  // A shelf of a few thousand books, so that a write takes long enough to be cut.
  testing::TempDir::WriteTo(PlacesFile(), ShelfText(1000));
  std::mt19937 random(7);
  bool written = false;
  for (int kill = 0; kill < kKills; ++kill) {
    const Copy writer = StartEndlessWriter(dir.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(kLeastKillMs) +
                                std::chrono::microseconds(random() % kKillSpreadUs));
    EndCopy(writer);
    const PlaceList list = ReadPlaces();
    ASSERT_EQ(list.places().size(), 1000u) << "after kill " << kill;
    written = written || list.places().front().path != "/0";
  }
  EXPECT_TRUE(written) << "the writers were at work when they were ended";
}

}  // namespace
}  // namespace sablorin
