#include "reader/settings.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "support/temp_dir.h"

namespace sablorin {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramDirectoryForTesting(dir_.path()); }
  std::string Read(const std::string& section) { return ReadSetting(section, "1", ""); }

  testing::TempDir dir_;
};

#ifndef _WIN32  // /proc tells the program; os_win32_test checks Windows
TEST(ProgramDirectory, IsTheDirectoryOfTheRunningProgram) {
  const std::string directory = ProgramDirectory();
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(directory, program.parent_path().string());
  EXPECT_EQ(SettingsFile(), directory + "/setup.ini");
}
#endif

// Start-up reads the settings once under a pin: another copy's write shows after it, this
// process's own at once.
TEST_F(SettingsTest, UnderAPinTheFileIsReadOnceAndOwnWritesAreSeen) {
  ASSERT_TRUE(WriteSetting("num", "1", "1"));
  {
    const SettingsPin pin;
    EXPECT_EQ(Read("num"), "1");
    testing::TempDir::WriteTo(SettingsFile(), "[num]\r\n1=2\r\n");  // another copy
    EXPECT_EQ(Read("num"), "1");
    ASSERT_TRUE(WriteSetting("fanye", "1", "3"));
    EXPECT_EQ(Read("num"), "2");
    EXPECT_EQ(Read("fanye"), "3");
    testing::TempDir::WriteTo(SettingsFile(), "[num]\r\n1=4\r\n");
  }
  EXPECT_EQ(Read("num"), "4");
}

TEST_F(SettingsTest, MissingFileReadsAsTheDefault) {
  EXPECT_EQ(ReadSetting("num", "1", ""), "");
  EXPECT_EQ(ReadSetting("num", "1", "dflt"), "dflt");
}

TEST_F(SettingsTest, WrittenValuesReadBackAndKeepEachOther) {
  EXPECT_TRUE(WriteSetting("suming", "1", "/books/\xD0\xA1\xCB\xB5.txt"));
  EXPECT_TRUE(WriteSetting("fanye", "1", "\xCA\xD7\xD2\xB3"));
  EXPECT_TRUE(WriteSetting("num", "1", "0"));
  EXPECT_TRUE(WriteSetting("num", "1", ""));
  EXPECT_EQ(Read("suming"), "/books/\xD0\xA1\xCB\xB5.txt");
  EXPECT_EQ(Read("fanye"), "\xCA\xD7\xD2\xB3");
  EXPECT_EQ(Read("num"), "");
  EXPECT_EQ(testing::ReadBytes(SettingsFile()),
            "[suming]\r\n1=/books/\xD0\xA1\xCB\xB5.txt\r\n"
            "[fanye]\r\n1=\xCA\xD7\xD2\xB3\r\n"
            "[num]\r\n1=\r\n");
}

TEST_F(SettingsTest, EmptyNamesAfterLeadingBlanksReadAsEmpty) {
  ASSERT_TRUE(WriteSetting("num", "1", "5"));
  EXPECT_EQ(ReadSetting(" \t num",
                        "\x01"
                        "1",
                        "d"),
            "5");
  EXPECT_EQ(ReadSetting(" ", "1", "d"), "");
  EXPECT_EQ(ReadSetting("num", "\x20", "d"), "");
}

TEST_F(SettingsTest, KeptWritesRunInOrderBeforeAnyRead) {
  std::vector<int> order;
  KeepWrite([&] {
    order.push_back(1);
    WriteSetting("num", "1", "1");
  });
  KeepWrite([&] {
    order.push_back(2);
    EXPECT_EQ(Read("num"), "1") << "a read inside a kept write sees the ones before it";
    WriteSetting("num", "1", "2");
  });
  EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "nothing stored yet";
  EXPECT_EQ(Read("num"), "2");
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  FlushKeptWrites();  // nothing left: nothing runs twice
  EXPECT_EQ(order.size(), 2u);
}

TEST_F(SettingsTest, LongValuesAreCutTo10239Bytes) {
  const std::string value(12000, '7');
  ASSERT_TRUE(WriteSetting("num", "1", value));
  EXPECT_EQ(Read("num"), value.substr(0, 10239));
}

TEST_F(SettingsTest, RefusedValuesLeaveTheFileUntouched) {
  ASSERT_TRUE(WriteSetting("suming", "1", "a.txt"));
  const std::string before = testing::ReadBytes(SettingsFile());
  EXPECT_FALSE(WriteSetting("suming", "1", "evil.txt\n[num]\n1=999"));
  EXPECT_FALSE(WriteSetting("suming", "1", std::string("a\0b", 3)));
  EXPECT_FALSE(WriteSetting("num\r", "1", "1"));
  EXPECT_EQ(testing::ReadBytes(SettingsFile()), before);
}

TEST_F(SettingsTest, ReadOnlySettingsFileIsNotReplaced) {
  ASSERT_TRUE(WriteSetting("num", "1", "10"));
  std::filesystem::permissions(SettingsFile(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
  EXPECT_FALSE(WriteSetting("num", "1", "20"));
  EXPECT_EQ(Read("num"), "10");
}

#ifndef _WIN32  // /proc is a folder nobody may write
TEST_F(SettingsTest, UnwritableDirectoryGivesFalse) {
  SetProgramDirectoryForTesting("/proc");
  ::setenv("XDG_CONFIG_HOME", "/proc/sablorin-none", 1);  // both read-only even for root
  EXPECT_FALSE(WriteSetting("num", "1", "1"));
  EXPECT_EQ(Read("num"), "");
  if (::geteuid() != 0) {  // root writes into any directory of a writable file system
    SetProgramDirectoryForTesting(dir_.path());
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
    EXPECT_FALSE(WriteSetting("num", "1", "1"));
  }
}
#endif

#ifndef _WIN32  // a file-size limit stands for a full disk
TEST_F(SettingsTest, FailedWriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(WriteSetting("suming", "1", "/books/a.txt"));
  ASSERT_TRUE(WriteSetting("num", "1", "100"));
  const std::string before = testing::ReadBytes(SettingsFile());
  // A file size limit makes the write fail half way, as a full disk does.
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool written = WriteSetting("num", "1", std::string(200, '9'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(written);
  EXPECT_EQ(testing::ReadBytes(SettingsFile()), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1)
      << "the temporary file was left behind";
}
#endif

#ifndef _WIN32  // Windows files have no mode bits
TEST_F(SettingsTest, ReplacedFileKeepsItsMode) {
  ASSERT_TRUE(WriteSetting("num", "1", "1"));
  ASSERT_EQ(::chmod(SettingsFile().c_str(), 0640), 0);
  ASSERT_TRUE(WriteSetting("num", "1", "2"));
  struct stat info {};
  ASSERT_EQ(::stat(SettingsFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}
#endif

}  // namespace
}  // namespace sablorin
