#include "reader/book_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace sablorin {
namespace {

using Step = std::pair<std::string, int64_t>;  // line read, position after it

class BookFileTest : public ::testing::Test {
 protected:
  int32_t Open(std::string_view bytes) {
    const int32_t file = OpenBook(dir_.Write("book.txt", bytes));
    EXPECT_NE(file, 0);
    opened_.push_back(file);
    return file;
  }
  std::vector<Step> ReadAll(int32_t file, size_t count) {
    std::vector<Step> steps;
    for (size_t i = 0; i < count; ++i) {
      std::string line = ReadLine(file);
      steps.emplace_back(std::move(line), GetPosition(file));
    }
    return steps;
  }
  void TearDown() override {
    for (int32_t file : opened_) CloseBook(file);
  }

  testing::TempDir dir_;
  std::vector<int32_t> opened_;
};

struct LineCase {
  std::string name;
  std::string bytes;
  std::vector<Step> expected;
};

class ReadLineTest : public BookFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, GivesLinesAndTheExactPositionAfterEach) {
  const int32_t file = Open(GetParam().bytes);
  EXPECT_EQ(ReadAll(file, GetParam().expected.size()), GetParam().expected);
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLineTest,
    ::testing::Values(
        LineCase{"Empty", "", {{"", 0}, {"", 0}}},
        LineCase{"CrLf", "a\r\nb\r\nc\r\n", {{"a", 3}, {"b", 6}, {"c", 9}, {"", 9}}},
        LineCase{"BareLf", "a\nb\nc\n", {{"a", 2}, {"b", 4}, {"c", 6}, {"", 6}}},
        // A lone CR ends a line too, as in books written on old Macs.
        LineCase{"BareCr", "a\rb\rc\r", {{"a", 2}, {"b", 4}, {"c", 6}, {"", 6}}},
        LineCase{"CrThenCrLf", "a\r\r\nb", {{"a", 2}, {"", 4}, {"b", 5}, {"", 5}}},
        LineCase{"LfCrIsTwoEnds", "a\n\rb", {{"a", 2}, {"", 3}, {"b", 4}}},
        LineCase{"EmptyLines", "\n\r\n\n", {{"", 1}, {"", 3}, {"", 4}, {"", 4}}},
        LineCase{"LastLineWithoutLf", "ab\ncd", {{"ab", 3}, {"cd", 5}, {"", 5}}},
        // NUL and SUB (a broken download) are bytes of the line; the file's end is the end.
        LineCase{"SubIsInTheLine",
                 "ab\x1a"
                 "c\nd",
                 {{"ab\x1a"
                   "c",
                   5},
                  {"d", 6},
                  {"", 6}}},
        LineCase{"NulIsInTheLine",
                 std::string("ab\0c\n\0\0", 7),
                 {{std::string("ab\0c", 4), 5}, {std::string("\0\0", 2), 7}, {"", 7}}},
        LineCase{"GbkPairs",
                 "\xD6\xD0\xCE\xC4\r\n\xB0\xA1\n",
                 {{"\xD6\xD0\xCE\xC4", 6}, {"\xB0\xA1", 9}}},
        // The pair rule takes a LF after a lead byte along, as after a UTF-8 "中" + LF.
        LineCase{"LeadByteSwallowsLf", "\xE4\xB8\xAD\nx\n", {{"\xE4\xB8\xAD\nx", 6}}},
        LineCase{"LeadByteSwallowsSub",
                 "\xB0\x1A"
                 "b\n",
                 {{"\xB0\x1A"
                   "b",
                   4}}},
        // A lead byte without partner: kept in the line, and reading stops for good.
        LineCase{"LastByteIsLead", "ab\xB0", {{"ab\xB0", 3}, {"", 3}, {"", 3}}},
        LineCase{"LeadTakesNul",
                 std::string("a\xB0\0b\nc", 6),
                 {{std::string("a\xB0\0b", 4), 5}, {"c", 6}}},
        LineCase{"LongLineWithoutEnd", Repeat('x', 2000), {{Repeat('x', 2000), 2000}, {"", 2000}}},
        // A line past 64 KiB comes in pieces of that size, each position exact.
        LineCase{"HugeLineInReads",
                 Repeat('x', 200000) + "\r\n",
                 {{Repeat('x', 65536), 65536},
                  {Repeat('x', 65536), 131072},
                  {Repeat('x', 65536), 196608},
                  {Repeat('x', 3392), 200002}}},
        // A line of exactly 64 KiB still ends at its own line end.
        LineCase{"LineOfTheCapThenLf",
                 Repeat('x', 65536) + "\nz\n",
                 {{Repeat('x', 65536), 65537}, {"z", 65539}}},
        LineCase{"LineOfTheCapThenCrLf",
                 Repeat('x', 65536) + "\r\nz",
                 {{Repeat('x', 65536), 65538}, {"z", 65539}}},
        LineCase{"CapCutBetweenCrAndLf",
                 Repeat('x', 65535) + "\r\nz",
                 {{Repeat('x', 65535), 65537}, {"z", 65538}}},
        LineCase{"CapThenMoreOfTheLine",
                 Repeat('x', 65536) + "yz\n",
                 {{Repeat('x', 65536), 65536}, {"yz", 65539}}},
        // A lead byte as the 512th byte of a piece: the pair is read whole with the next piece.
        LineCase{"LeadAtPieceEnd",
                 Repeat('a', 511) + "\xB0\xA1\nz\n",
                 {{Repeat('a', 511) + "\xB0\xA1", 514}, {"z", 516}}},
        LineCase{"LeadAtPieceEndThenLf",
                 Repeat('a', 511) + "\xB0\n\nz",
                 {{Repeat('a', 511) + "\xB0\n", 514}, {"z", 515}}},
        LineCase{"LeadLastInFileAtPieceEnd",
                 Repeat('a', 511) + "\xB0",
                 {{Repeat('a', 511) + "\xB0", 512}, {"", 512}}},
        LineCase{"LfAsFirstByteOfSecondPiece",
                 Repeat('b', 512) + "\nc",
                 {{Repeat('b', 512), 513}, {"c", 514}}},
        LineCase{"CrAtPieceEndLfAfter",
                 Repeat('b', 511) + "\r\nc",
                 {{Repeat('b', 511), 513}, {"c", 514}}},
        LineCase{
            "CrAtPieceEndAlone", Repeat('b', 511) + "\rc", {{Repeat('b', 511), 512}, {"c", 513}}},
        LineCase{"LineOfTheCapThenLoneCr",
                 Repeat('x', 65536) + "\rz",
                 {{Repeat('x', 65536), 65537}, {"z", 65538}}}),
    [](const auto& info) { return info.param.name; });

// Books of a known encoding: UTF-8 splits at every line feed, UTF-16 reads two-byte units.
TEST_F(BookFileTest, ReadsLinesInTheBooksEncoding) {
  struct Case {
    std::string name;
    TextEncoding encoding;
    std::string bytes;
    std::vector<Step> expected;
  };
  const std::string le_a("a\0", 2), le_cr("\r\0", 2), le_lf("\n\0", 2), le_zh("\x2D\x4E", 2);
  const std::string be_a("\0a", 2), be_cr("\0\r", 2), be_lf("\0\n", 2);
  const Case cases[] = {
      {"Utf8LfAfterCharacter",
       TextEncoding::kUtf8,
       "\xE4\xB8\xAD\nx\n",
       {{"\xE4\xB8\xAD", 4}, {"x", 6}, {"", 6}}},
      {"Utf8ReadsOnPastNul",
       TextEncoding::kUtf8,
       std::string("ab\0c\rd", 6),
       {{std::string("ab\0c", 4), 5}, {"d", 6}, {"", 6}}},
      {"Utf16LeLines",
       TextEncoding::kUtf16Le,
       "\xFF\xFE" + le_zh + le_cr + le_lf + le_a + le_lf,
       {{"\xFF\xFE" + le_zh, 8}, {le_a, 12}, {"", 12}}},
      {"Utf16BeLines",
       TextEncoding::kUtf16Be,
       be_a + be_lf + be_a + be_cr + be_lf,
       {{be_a, 4}, {be_a, 10}, {"", 10}}},
      // A 0x0A byte inside a unit is no line end; U+0000 is a unit of the line, a lone
      // U+000D ends it.
      {"Utf16LeByteIsNoUnit",
       TextEncoding::kUtf16Le,
       std::string("\x0A\x4E", 2) + le_lf,
       {{std::string("\x0A\x4E", 2), 4}}},
      {"Utf16LeReadsOnPastNul",
       TextEncoding::kUtf16Le,
       le_a + std::string("\0\0", 2) + le_a + le_cr + le_a,
       {{le_a + std::string("\0\0", 2) + le_a, 8}, {le_a, 10}, {"", 10}}},
      {"Utf16BeLoneCr",
       TextEncoding::kUtf16Be,
       be_a + be_cr + be_cr + be_lf,
       {{be_a, 4}, {"", 8}, {"", 8}}},
      {"Utf16CrAtPieceEnd",
       TextEncoding::kUtf16Le,
       Repeat('x', 510) + le_cr + le_lf + le_a,
       {{Repeat('x', 510), 514}, {le_a, 516}}},
      {"Utf16OddLastByte", TextEncoding::kUtf16Le, le_a + "z", {{le_a + "z", 3}, {"", 3}}},
      {"Utf16LongLineInPieces",
       TextEncoding::kUtf16Le,
       Repeat('x', 70000) + le_lf,
       {{Repeat('x', 65536), 65536}, {Repeat('x', 4464), 70002}}},
  };
  for (const Case& c : cases) {
    const int32_t file = Open(c.bytes);
    SetBookEncoding(file, c.encoding);
    EXPECT_EQ(ReadAll(file, c.expected.size()), c.expected) << c.name;
  }
}

TEST_F(BookFileTest, ABookRewrittenInAnotherEncodingIsDetectedAnew) {
  const int32_t first = Open("\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\n");
  EXPECT_EQ(DetectBookEncoding(first), TextEncoding::kGb18030);
  EXPECT_EQ(DetectBookEncoding(first), TextEncoding::kGb18030);  // the same book again
  const int32_t second = Open(std::string("\xFF\xFE-N\x87\x65\n\0", 8));
  EXPECT_EQ(DetectBookEncoding(second), TextEncoding::kUtf16Le);
}

// A page's lines come from bytes read ahead; a book changed on disk later is read anew.
TEST_F(BookFileTest, ABookChangedOnDiskIsReadAnewAtTheNextPage) {
  const int32_t file = Open("old line\nmore\n");
  EXPECT_EQ(ReadLine(file), "old line");
  testing::TempDir::WriteTo(dir_.File("book.txt"), "new line\nmore\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // a reader's pause
  SeekToStart(file);
  EXPECT_EQ(ReadLine(file), "new line");
}

TEST_F(BookFileTest, PositionsPast4GiBAreExact) {
  constexpr int64_t k4GiB = int64_t{1} << 32;
  const std::string path = dir_.File("sparse.txt");
  {
    std::ofstream out(path, std::ios::binary);
    out.seekp(k4GiB + 10);
    out << "ab\ncd\n";
  }
  const int32_t file = OpenBook(path);
  opened_.push_back(file);
  ASSERT_TRUE(SeekTo(file, 1, k4GiB + 10));
  EXPECT_EQ(ReadAll(file, 3),
            (std::vector<Step>{{"ab", k4GiB + 13}, {"cd", k4GiB + 16}, {"", k4GiB + 16}}));
  EXPECT_TRUE(SeekTo(file, 2, -3));
  EXPECT_EQ(GetPosition(file), k4GiB + 13);
}

TEST_F(BookFileTest, SeekToHonoursItsOriginsAndRefusesBeforeTheStart) {
  const int32_t file = Open("0123456789");
  EXPECT_TRUE(SeekTo(file, 1, 4));
  EXPECT_EQ(GetPosition(file), 4);
  EXPECT_TRUE(SeekTo(file, 3, 2));
  EXPECT_EQ(GetPosition(file), 6);
  EXPECT_TRUE(SeekTo(file, 2, -3));
  EXPECT_EQ(ReadLine(file), "789");
  EXPECT_FALSE(SeekTo(file, 1, -1));
  EXPECT_FALSE(SeekTo(file, 3, -11));
  EXPECT_FALSE(SeekTo(file, 4, 0));
  EXPECT_FALSE(SeekTo(file, 0, 0));
  EXPECT_EQ(GetPosition(file), 10);
  EXPECT_TRUE(SeekTo(file, 1, 100));
  EXPECT_EQ(ReadLine(file), "");
  EXPECT_EQ(GetPosition(file), 100);
  EXPECT_TRUE(SeekToStart(file));
  EXPECT_EQ(ReadLine(file), "0123456789");
}

TEST_F(BookFileTest, SamePathTwiceHasSeparatePositions) {
  const int32_t first = Open("a\nb\n");
  const int32_t second = OpenBook(dir_.File("book.txt"));
  opened_.push_back(second);
  ASSERT_NE(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadLine(first), "a");
  EXPECT_EQ(ReadLine(second), "a");
  EXPECT_EQ(ReadLine(first), "b");
  EXPECT_EQ(GetPosition(second), 2);
}

TEST_F(BookFileTest, UnknownNumbersDoNothing) {
  for (int32_t file : {0, -1, 987654}) {
    EXPECT_EQ(ReadLine(file), "");
    EXPECT_EQ(GetPosition(file), -1);
    EXPECT_FALSE(SeekTo(file, 1, 0));
    EXPECT_FALSE(SeekToStart(file));
    CloseBook(file);
  }
}

TEST_F(BookFileTest, ClosedBookIsForgotten) {
  const int32_t file = Open("a\n");
  CloseBook(file);
  EXPECT_EQ(GetPosition(file), -1);
  EXPECT_EQ(ReadLine(file), "");
}

TEST_F(BookFileTest, ReadOnlyBookOpensAndReads) {
  const std::string path = dir_.Write("locked.txt", "read me\n");
  std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  const int32_t file = OpenBook(path);
  opened_.push_back(file);
  ASSERT_NE(file, 0);
  EXPECT_EQ(ReadLine(file), "read me");
  EXPECT_EQ(testing::ReadBytes(path), "read me\n");
}

TEST_F(BookFileTest, RefusesWhatIsNoRegularFileWithItsReason) {
  std::vector<std::pair<std::string, OpenFailureKind>> cases = {
      {"", OpenFailureKind::kNotFound},
      {dir_.File("missing.txt"), OpenFailureKind::kNotFound},
      {dir_.path(), OpenFailureKind::kDirectory},
      {std::string("book.txt\0x", 10), OpenFailureKind::kNotFound},
  };
#ifdef _WIN32
  for (const std::string& device :
       std::vector<std::string>{"NUL", "CON", "nul.txt", "Com1.txt", dir_.File("con.txt")}) {
    cases.push_back({device, OpenFailureKind::kNotRegularFile});  // a device, in any folder
  }
#else
  const std::string fifo = dir_.File("pipe.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string socket_path = dir_.File("socket.txt");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socket_path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  cases.push_back({fifo, OpenFailureKind::kNotRegularFile});  // must not wait for a writer
  cases.push_back({socket_path, OpenFailureKind::kNotRegularFile});
  cases.push_back({"/dev/null", OpenFailureKind::kNotRegularFile});
#endif
  for (const auto& [path, reason] : cases) {
    OpenFailure failure;
    EXPECT_EQ(OpenBook(path, &failure), 0) << path;
    EXPECT_EQ(failure.kind, reason) << path;
  }
#ifndef _WIN32
  ::close(sock);
#endif
}

TEST_F(BookFileTest, ManyOpenAndCloseCyclesDoNotRunOutOfDescriptors) {
  const std::string path = dir_.Write("again.txt", "x\n");
  for (int i = 0; i < 5000; ++i) {
    const int32_t file = OpenBook(path);
    ASSERT_NE(file, 0) << "after " << i << " books";
    CloseBook(file);
  }
}

// Books of random bytes that stress the line rule: runs of lead bytes before line ends, lines
// longer than a read of them, lone CRs, NULs; in the second, long lines of lead bytes only,
// whose runs cross the blocks read backwards.
std::string RandomBook(std::mt19937& random, size_t size, bool long_lines) {
  std::string book;
  const unsigned line_feeds = long_lines ? 7 : 100;  // per thousand bytes
  while (book.size() < size) {
    const unsigned kind = random() % 1000;
    if (kind < line_feeds) {
      book += '\n';
    } else if (long_lines || kind >= 600) {
      book += static_cast<char>(0x80 + random() % 0x80);
    } else if (kind < 120) {
      book += "\r\n";
    } else if (kind < 130) {
      book += random() % 2 ? '\r' : '\x1a';
    } else if (kind < 135) {
      book.append(1, '\0');
    } else if (kind < 140 && book.size() > size / 2 && book.size() < size / 2 + 1000) {
      book.append(70 * 1024, 'x');
    } else {
      book += static_cast<char>(0x20 + random() % 0x5F);
    }
  }
  return book;
}

TEST_F(BookFileTest, LinesBeforeAnOffsetStartWhereReadingFromTheStartFindsThem) {
  std::mt19937 random(7);
  for (const auto& [encoding, long_lines] : {std::pair{TextEncoding::kGb18030, false},
                                             {TextEncoding::kGb18030, true},
                                             {TextEncoding::kBig5, false},
                                             {TextEncoding::kUtf8, false},
                                             {TextEncoding::kUtf16Le, false},
                                             {TextEncoding::kUtf16Be, false}}) {
    const int32_t file = Open(RandomBook(random, (long_lines ? 400 : 300) * 1024, long_lines));
    SetBookEncoding(file, encoding);
    // Every line start, as reading from the start finds them.
    std::vector<int64_t> starts;
    const int64_t size = BookSize(file);
    while (GetPosition(file) < size) {
      starts.push_back(GetPosition(file));
      ReadLine(file);
    }
    starts.push_back(size);
    SeekTo(file, 1, 12345);
    for (size_t i = 0; i < starts.size(); i += 1 + random() % (long_lines ? 29 : 251)) {
      for (const int count : {1, 5, 600}) {
        const size_t first = i >= static_cast<size_t>(count) ? i - count : 0;
        EXPECT_EQ(StartOfLinesBefore(file, starts[i], count), starts[first])
            << EncodingName(encoding) << (long_lines ? ", long lines" : "") << ": " << count
            << " lines before " << starts[i];
      }
    }
    EXPECT_EQ(StartOfLinesBefore(file, size + 100, 1), starts[starts.size() - 2]) << "past the end";
    EXPECT_EQ(GetPosition(file), 12345) << "the position stays";
  }
}

}  // namespace
}  // namespace sablorin
