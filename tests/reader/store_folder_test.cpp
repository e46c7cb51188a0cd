// The program's own files where someone else could reach them: a link planted in a file's
// place, a folder of another user, a folder others may write. Nothing outside the
// program's own store changes, nothing is read from there, and the reader is told.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "reader/chapter_index.h"
#include "reader/os_store.h"
#include "reader/places.h"
#include "reader/settings.h"
#include "reader/settings_store.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace sablorin {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr char kBook[] = "第一章 甲\n正文\n第二章 乙\n正文\n";

// One of the program's own files: where it lies, how the program writes it, and whether
// the program finds what it wrote there.
struct StoreFile {
  const char* name;
  std::function<std::string(const std::string& book)> file;
  std::function<void(const std::string& book)> write;
  std::function<bool(const std::string& book)> found;
};

void WaitForScan(const std::string& book) {
  ChapterIndexer indexer(os::OpenForReading(book).handle, book, TextEncoding::kUtf8);
  for (int i = 0; i < 2000 && !indexer.Now().finished; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

const StoreFile kStoreFiles[] = {
    {"Settings", [](const std::string&) { return SettingsFile(); },
     [](const std::string& book) { WriteSetting("suming", "1", book); },
     [](const std::string& book) { return ReadSetting("suming", "1", "") == book; }},
    {"Places", [](const std::string&) { return PlacesFile(); },
     [](const std::string& book) {
       UpdatePlaces([book](PlaceList& list) { list.Remember({book, {}, 1, "5", "0", 0, ""}); });
     },
     [](const std::string& book) { return LookUpPlace(book, "").has_value(); }},
    {"ChapterMarks", [](const std::string& book) { return ChapterMarksFile(book); },
     [](const std::string& book) {
       ChapterMarks marks;
       marks.not_chapters.insert(0);
       WriteChapterMarks(book, marks);
     },
     [](const std::string& book) { return !ReadChapterMarks(book).empty(); }},
    {"ChapterCache", [](const std::string& book) { return ChapterCacheFile(book); },
     [](const std::string& book) { WaitForScan(book); },
     [](const std::string& book) {
       return ReadChapterCache(book, TextEncoding::kUtf8).has_value();
     }},
};

// What someone else did before the program ran: `file` is where the program's file lies,
// `victim` a file outside its stores.
struct Planting {
  const char* name;
  bool needs_root;  // to make a folder of another user
  std::function<void(const std::string& file, const std::string& victim)> plant;
  os::StoreRefusal reason;
  bool folder_refused;  // the note names the folder, not the file
};

const Planting kPlantings[] = {
    {"LinkInTheFilesPlace", false,
     [](const std::string& file, const std::string& victim) {
       ASSERT_EQ(::symlink(victim.c_str(), file.c_str()), 0);
     },
     os::StoreRefusal::kLink, false},
    {"FolderOthersMayWrite", false,
     [](const std::string& file, const std::string&) {
       ASSERT_EQ(::chmod(fs::path(file).parent_path().c_str(), 01777), 0);
     },
     os::StoreRefusal::kOthersMayWrite, true},
    {"FolderOfAnotherUser", true,
     [](const std::string& file, const std::string&) {
       ASSERT_EQ(::chown(fs::path(file).parent_path().c_str(), kNobody, kNobody), 0);
     },
     os::StoreRefusal::kNotOwned, true},
};

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class StoreFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program in a system folder keeps its settings in the user's configuration folder.
    SetProgramDirectoryForTesting("/usr/lib");
    ::setenv("XDG_CONFIG_HOME", dir_.File("config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", dir_.File("cache").c_str(), 1);
    book_ = dir_.Write("book.txt", kBook);
  }
  void TearDown() override {
    SetProgramDirectoryForTesting(dir_.path());
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_CACHE_HOME");
  }

  TempDir dir_;
  std::string book_;
};

class PlantedStoreTest : public StoreFolderTest,
                         public ::testing::WithParamInterface<std::tuple<StoreFile, Planting>> {};

TEST_P(PlantedStoreTest, NothingOutsideTheStoreChangesAndTheReaderIsTold) {
  const auto& [store, planting] = GetParam();
  if (planting.needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root gives a folder away";
  // What the program writes there in an ordinary run stands in the victim and the folder.
  store.write(book_);
  const std::string file = store.file(book_);
  ASSERT_TRUE(fs::exists(file)) << file;
  ASSERT_TRUE(store.found(book_));
  const std::string genuine = ReadBytes(file);
  const std::string victim = dir_.Write("victim", genuine);
  if (planting.reason == os::StoreRefusal::kLink) fs::remove(file);
  planting.plant(file, victim);
  const std::string folder = fs::path(file).parent_path().string();
  const std::vector<std::string> entries = Entries(folder);
  TakeStoreRefusals();

  EXPECT_FALSE(store.found(book_)) << "read from a planted file";
  store.write(book_);
  FlushKeptWrites();
  EXPECT_EQ(ReadBytes(victim), genuine);
  EXPECT_EQ(Entries(folder), entries) << "written into " << folder;
  if (planting.reason == os::StoreRefusal::kLink) {
    EXPECT_TRUE(fs::is_symlink(file));
  }
  bool told = false;
  for (const StoreRefusalNote& note : TakeStoreRefusals()) {
    told |=
        note.reason == planting.reason && note.path == (planting.folder_refused ? folder : file);
  }
  EXPECT_TRUE(told);
  ::chmod(folder.c_str(), 0700);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedStoreTest,
                         ::testing::Combine(::testing::ValuesIn(kStoreFiles),
                                            ::testing::ValuesIn(kPlantings)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  std::get<1>(info.param).name;
                         });

TEST_F(StoreFolderTest, AMarksFolderThatIsALinkIsNotUsed) {
  const std::string elsewhere = dir_.File("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  const std::string marks_folder = fs::path(ChapterMarksFile(book_)).parent_path().string();
  fs::create_directories(fs::path(marks_folder).parent_path());
  ASSERT_EQ(::symlink(elsewhere.c_str(), marks_folder.c_str()), 0);
  ChapterMarks marks;
  marks.not_chapters.insert(0);
  EXPECT_FALSE(WriteChapterMarks(book_, marks));
  EXPECT_TRUE(Entries(elsewhere).empty());
}

TEST_F(StoreFolderTest, AFolderOnlyTheUsersOwnGroupMayWriteIsUsed) {
  const passwd* user = ::getpwuid(::geteuid());
  const group* own = user ? ::getgrgid(user->pw_gid) : nullptr;
  if (!own || std::string(own->gr_name) != user->pw_name || own->gr_mem[0]) {
    GTEST_SKIP() << "the user has no group of their own";
  }
  const std::string folder = dir_.File("config/sablorin");
  fs::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
  EXPECT_TRUE(WriteSetting("num", "1", "7"));
  EXPECT_EQ(ReadSetting("num", "1", ""), "7");
}

TEST(SettingsFolder, AProgramFolderThatOthersMayWriteHoldsNoSettings) {
  TempDir dir;
  const std::string program = dir.File("program");
  ASSERT_EQ(::mkdir(program.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(program.c_str(), 0777), 0);
  TempDir::WriteTo(program + "/setup.ini", "[num]\r\n1=10\r\n");
  ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  SetProgramDirectoryForTesting(program);
  EXPECT_EQ(SettingsFolder(), dir.File("config/sablorin"));
  EXPECT_EQ(ReadSetting("num", "1", ""), "");
  SetProgramDirectoryForTesting(dir.path());
  ::unsetenv("XDG_CONFIG_HOME");
}

// Start-up decides the folder once; a folder that others came to write is left after it.
TEST(SettingsFolder, APinKeepsTheFolderDecidedOnlyWhileItLives) {
  TempDir dir;
  const std::string program = dir.File("program");
  ASSERT_EQ(::mkdir(program.c_str(), 0700), 0);
  ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  SetProgramDirectoryForTesting(program);
  {
    const SettingsPin pin;
    EXPECT_EQ(SettingsFolder(), program);
    ASSERT_EQ(::chmod(program.c_str(), 0777), 0);
    EXPECT_EQ(SettingsFolder(), program);
  }
  EXPECT_EQ(SettingsFolder(), dir.File("config/sablorin"));
  SetProgramDirectoryForTesting(dir.path());
  ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace sablorin
