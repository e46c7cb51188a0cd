// The settings file on the file systems users have: links, folders they may not write,
// files of other users, UTF-16 files, kills and a second copy of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "reader/ini_file.h"
#include "reader/os_store.h"
#include "reader/os_transcode.h"
#include "reader/places.h"
#include "reader/settings.h"
#include "reader/settings_store.h"
#include "support/processes.h"
#include "support/temp_dir.h"

namespace sablorin {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr char kTen[] = "[num]\r\n1=10\r\n";

std::string Utf16(std::string_view utf8) {
  return "\xFF\xFE" + os::Transcode(utf8, "UTF-8", "UTF-16LE").value();
}

ino_t Inode(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_ino;
}

void GiveTo(uid_t user, const std::string& path) {
  ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
}

struct FileSystemCase {
  const char* name;
  bool needs_root;  // to make a file of another user
  std::function<void(const std::string& folder)> set_up;
  bool read;  // the value the file holds is read
  bool written;
  std::function<void(const std::string& folder)> check;
};

void PrintTo(const FileSystemCase& c, std::ostream* out) { *out << c.name; }

class SettingsFileSystemTest : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(SettingsFileSystemTest, WritesWhereTheUserMayAndKeepsTheFileWhatItIs) {
  const FileSystemCase& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "only root can make another's file";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const std::string folder = dir.File("program");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  GiveTo(OrdinaryUser(), folder);
  c.set_up(folder);
  SetProgramDirectoryForTesting(folder);
  const std::string before = ReadBytes(folder + "/setup.ini");
  EXPECT_EQ(RunAsOrdinaryUser([] { return ReadSetting("num", "1", "") == "10"; }), c.read);
  EXPECT_EQ(RunAsOrdinaryUser([] { return WriteSetting("num", "1", "20"); }), c.written);
  if (!c.written) {
    EXPECT_EQ(ReadBytes(folder + "/setup.ini"), before);
  }
  c.check(folder);
  ::chmod(folder.c_str(), 0755);
}

const FileSystemCase kFileSystemCases[] = {
    {"WritableFileInReadOnlyFolder", false,
     [](const std::string& folder) {
       GiveTo(OrdinaryUser(), TempDir::WriteTo(folder + "/setup.ini", kTen));
       ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
     },
     true, true,
     [](const std::string& folder) {
       EXPECT_EQ(ReadBytes(folder + "/setup.ini"), "[num]\r\n1=20\r\n");
     }},
    {"SymbolicLinkIsNeitherFollowedNorReplaced", false,
     [](const std::string& folder) {
       ASSERT_EQ(::mkdir((folder + "/real").c_str(), 0755), 0);
       GiveTo(OrdinaryUser(), folder + "/real");
       GiveTo(OrdinaryUser(), TempDir::WriteTo(folder + "/real/settings.ini", kTen));
       ASSERT_EQ(::symlink("real/settings.ini", (folder + "/setup.ini").c_str()), 0);
       GiveTo(OrdinaryUser(), folder + "/setup.ini");
     },
     false, false,
     [](const std::string& folder) {
       EXPECT_TRUE(fs::is_symlink(folder + "/setup.ini"));
       EXPECT_EQ(ReadBytes(folder + "/real/settings.ini"), kTen);
     }},
    {"TwoHardLinks", false,
     [](const std::string& folder) {
       GiveTo(OrdinaryUser(), TempDir::WriteTo(folder + "/setup.ini", kTen));
       ASSERT_EQ(::link((folder + "/setup.ini").c_str(), (folder + "/other.ini").c_str()), 0);
     },
     true, true,
     [](const std::string& folder) {
       EXPECT_EQ(ReadBytes(folder + "/other.ini"), "[num]\r\n1=20\r\n");
       EXPECT_EQ(Inode(folder + "/other.ini"), Inode(folder + "/setup.ini"));
     }},
    {"FileOfAnotherUser", true,
     [](const std::string& folder) {
       ASSERT_EQ(::chmod(TempDir::WriteTo(folder + "/setup.ini", kTen).c_str(), 0644), 0);
     },
     true, false,
     [](const std::string& folder) {
       struct stat info {};
       ASSERT_EQ(::stat((folder + "/setup.ini").c_str(), &info), 0);
       EXPECT_EQ(info.st_uid, 0u) << "the file changed owner";
     }},
    {"Utf16WithByteOrderMark", false,
     [](const std::string& folder) {
       GiveTo(OrdinaryUser(),
              TempDir::WriteTo(folder + "/setup.ini",
                               Utf16("[suming]\r\n1=/书/a.txt\r\n[num]\r\n1=10\r\n")));
     },
     true, true,
     [](const std::string& folder) {
       EXPECT_EQ(ReadBytes(folder + "/setup.ini"),
                 Utf16("[suming]\r\n1=/书/a.txt\r\n[num]\r\n1=20\r\n"));
       // The file system's name, as the user who owns the folder reads it.
       EXPECT_TRUE(RunAsOrdinaryUser([] { return ReadSetting("suming", "1", "") == "/书/a.txt"; }));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileSystemTest, ::testing::ValuesIn(kFileSystemCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16Settings, KeepEveryPathByteForByteAndTheProgramsTextsAsCharacters) {
  std::string every_high_byte;
  for (int b = 0x80; b <= 0xFF; ++b) every_high_byte += static_cast<char>(b);
  const std::string paths[] = {
      "/书/红楼梦.txt",                                   // UTF-8, as the file system gives it
      "/\xBA\xEC\xC2\xA5\xC3\xCE.txt",                    // 红楼梦 in GBK, from an old archive
      "/\xE7\xBA\xA2\xE6/\xED\xB2\x80/\xF0\x9F\x93\x96",  // cut UTF-8, an escape's bytes, 📖
      "/" + every_high_byte,
  };
  for (const std::string_view mark : {std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF")}) {
    TempDir dir;
    SetProgramDirectoryForTesting(dir.path());
    const char* encoding = mark == "\xFF\xFE" ? "UTF-16LE" : "UTF-16BE";
    dir.Write("setup.ini",
              std::string(mark) + os::Transcode("[num]\r\n1=0\r\n", "UTF-8", encoding).value());
    for (const std::string& path : paths) {
      ASSERT_TRUE(WriteSettings({{"suming", "1", path}, {"fanye", "1", "\xCA\xD7\xD2\xB3"}}));
      EXPECT_EQ(ReadSetting("suming", "1", ""), path) << encoding;
      EXPECT_EQ(ReadSetting("fanye", "1", ""), "\xCA\xD7\xD2\xB3") << encoding;
    }
    // The file stays UTF-16, with the program's own text as the characters it stands for.
    const std::string bytes = ReadBytes(dir.File("setup.ini"));
    EXPECT_EQ(bytes.substr(0, 2), mark);
    EXPECT_NE(bytes.find(os::Transcode("1=首页\r\n", "UTF-8", encoding).value()),
              std::string::npos);
  }
}

int CountTemporaries(const std::string& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    count += entry.path().filename() != "setup.ini";
  }
  return count;
}

TEST(SettingsKills, AWriterKilledAtAnyMomentLeavesAWholeFileAndNoTemporary) {
  TempDir dir;
  SetProgramDirectoryForTesting(dir.path());
  ASSERT_TRUE(WriteSettings({{"suming", "1", "0"}, {"num", "1", "0"}, {"fanye", "1", "0"}}));
  std::mt19937 random(12345);
  for (int kill = 0; kill < 300; ++kill) {
    const pid_t writer = ::fork();
    if (writer == 0) {
      // Values of changing length, so that the file grows and shrinks under the kill.
      for (int i = 1;; ++i) {
        const std::string value = std::to_string(i) + std::string(i % 97, 'x');
        WriteSettings({{"suming", "1", value}, {"num", "1", value}, {"fanye", "1", value}});
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    const std::string content = ReadBytes(dir.File("setup.ini"));
    const auto suming = IniLookup(content, "suming", "1");
    ASSERT_TRUE(suming.has_value()) << "after kill " << kill << ":\n" << content;
    EXPECT_EQ(IniLookup(content, "num", "1"), suming) << "after kill " << kill;
    EXPECT_EQ(IniLookup(content, "fanye", "1"), suming) << "after kill " << kill;
    EXPECT_LE(CountTemporaries(dir.path()), 1) << "leftovers pile up, after kill " << kill;
  }
  ASSERT_TRUE(WriteSetting("num", "1", "1"));  // the next run's write clears any leftover
  EXPECT_EQ(CountTemporaries(dir.path()), 0);
}

TEST(SettingsCopies, TwoCopiesWritingTheirOwnEntriesLoseNoUpdate) {
  TempDir dir(fs::exists("/dev/shm") ? "/dev/shm" : "");
  SetProgramDirectoryForTesting(dir.path());
  constexpr int kWrites = 2000;
  // Each copy checks after every write that its entry holds what it wrote last.
  const auto copy = [](const char* section) {
    int lost = 0;
    for (int i = 1; i <= kWrites; ++i) {
      if (!WriteSetting(section, "1", std::to_string(i))) return 100;
      lost += ReadSetting(section, "1", "") != std::to_string(i);
    }
    // What waited for the other copy's lock is stored before the copy ends.
    return StoreWaitingChanges(std::chrono::seconds(10)) ? std::min(lost, 99) : 100;
  };
  // Both copies are forked from this one thread: a fork from a second thread could copy
  // a lock another thread holds.
  const pid_t copies[] = {StartChild([&] { return copy("a"); }),
                          StartChild([&] { return copy("b"); })};
  for (const pid_t child : copies) EXPECT_EQ(WaitForChild(child), 0);
  EXPECT_EQ(ReadSetting("a", "1", ""), std::to_string(kWrites));
  EXPECT_EQ(ReadSetting("b", "1", ""), std::to_string(kWrites));
}

TEST(SettingsLock, AWriteHeldUpByAnotherCopysLockWaitsAndIsStoredLaterInOrder) {
  TempDir dir;
  SetProgramDirectoryForTesting(dir.path());
  ASSERT_TRUE(WriteSetting("num", "1", "1"));
  // Another copy takes the writers' lock and keeps it until told to let go.
  int locked[2], release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t other = StartChild([&] {
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    if (::flock(folder, LOCK_EX) != 0) return 1;
    char byte = 1;
    if (::write(locked[1], &byte, 1) != 1 || ::read(release[0], &byte, 1) != 1) return 1;
    return 0;
  });
  char byte;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1);

  EXPECT_TRUE(UpdatePlaces([](PlaceList& list) {
    list.Remember({"/a.txt", {}, 9, "5", "0", 0, ""});
  }));
  EXPECT_TRUE(WriteSettings({{"suming", "1", "/a.txt"}, {"num", "1", "2"}}));
  EXPECT_EQ(ReadSetting("num", "1", ""), "2") << "this copy reads what it wrote";
  EXPECT_EQ(ReadPlaces().places().size(), 1u);
  EXPECT_EQ(IniLookup(ReadBytes(dir.File("setup.ini")), "num", "1"), "1")
      << "written under the lock";
  EXPECT_FALSE(StoreWaitingChanges(std::chrono::milliseconds(0)));

  ASSERT_EQ(::write(release[1], &byte, 1), 1);
  EXPECT_EQ(WaitForChild(other), 0);
  EXPECT_TRUE(WriteSetting("fanye", "1", "3"));  // what waited goes first
  const std::string settings = ReadBytes(dir.File("setup.ini"));
  EXPECT_EQ(IniLookup(settings, "num", "1"), "2");
  EXPECT_EQ(IniLookup(settings, "fanye", "1"), "3");
  EXPECT_NE(ReadBytes(dir.File("places.txt")).find("/a.txt"), std::string::npos);
  EXPECT_TRUE(StoreWaitingChanges(std::chrono::milliseconds(0)));
}

TEST(SettingsLimits, AFileSizeLimitFailsTheWriteWithoutEndingTheProgram) {
  TempDir dir;
  SetProgramDirectoryForTesting(dir.path());
  ASSERT_TRUE(WriteSetting("num", "1", "100"));
  const std::string before = ReadBytes(dir.File("setup.ini"));
  const int code = RunInChild([] {
    std::signal(SIGXFSZ, SIG_DFL);
    os::IgnoreFileSizeSignal();  // as the program does at start-up
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return WriteSetting("num", "1", std::string(200, '9')) ? 1 : 0;
  });
  EXPECT_EQ(code, 0) << (code < 0 ? "killed by the limit" : "the write claimed success");
  EXPECT_EQ(ReadBytes(dir.File("setup.ini")), before);
  EXPECT_EQ(CountTemporaries(dir.path()), 0);
}

}  // namespace
}  // namespace sablorin
