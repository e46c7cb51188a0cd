// Scores the chapter scan and the encoding detection on the test set of books built from
// public-domain classics (tests/chapter_set/), against its ground truth, and holds the scan
// to the golden list of every book: a change to what it finds is made on purpose, with the
// lists remade (SABLORIN_WRITE_GOLDEN=1) in the same commit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "reader/chapter_scan.h"
#include "reader/encoding.h"
#include "reader/os_file.h"

namespace sablorin {
namespace {

struct Truth {
  std::string encoding;
  std::set<int64_t> offsets;
};

std::map<std::string, Truth> ReadTruth(const std::string& folder) {
  std::map<std::string, Truth> truth;
  std::ifstream in(folder + "/truth.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, encoding, offset;
    std::getline(fields, file, '\t');
    std::getline(fields, encoding, '\t');
    std::getline(fields, offset, '\t');
    truth[file].encoding = encoding;
    truth[file].offsets.insert(std::stoll(offset));
  }
  return truth;
}

// offset, level, title: one chapter a line.
std::string Listing(const std::vector<Chapter>& chapters) {
  std::string listing;
  for (const Chapter& c : chapters) {
    listing += std::to_string(c.offset) + "\t" + std::to_string(c.level) + "\t" + c.title + "\n";
  }
  return listing;
}

void CheckGolden(const std::string& file, const std::vector<Chapter>& chapters) {
  const std::string path = std::string(SABLORIN_CHAPTER_SET) + "/../golden/" + file + ".tsv";
  const std::string listing = Listing(chapters);
  if (std::getenv("SABLORIN_WRITE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << listing;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(listing, golden) << file << ": not what its golden list says";
}

TEST(ChapterSet, FindsTheHeadingsAndEncodingsOfEveryBook) {
  const std::string folder = SABLORIN_CHAPTER_SET;
  const std::map<std::string, Truth> truth = ReadTruth(folder);
  ASSERT_GE(truth.size(), 60u);
  int64_t right = 0, wrong = 0, missed = 0;
  for (const auto& [file, expected] : truth) {
    const os::OpenResult opened = os::OpenForReading(folder + "/" + file);
    ASSERT_GE(opened.handle, 0) << file;
    const TextEncoding encoding = DetectFileEncoding(opened.handle);
    EXPECT_EQ(EncodingName(encoding), expected.encoding) << file;
    std::vector<Chapter> chapters;
    ASSERT_TRUE(FindChapters(opened.handle, encoding, chapters));
    os::Close(opened.handle);
    CheckGolden(file, chapters);
    std::set<int64_t> found;
    for (const Chapter& chapter : chapters) {
      found.insert(chapter.offset);
      if (expected.offsets.count(chapter.offset)) {
        ++right;
      } else {
        ++wrong;
        std::printf("not a heading: %s %lld %s\n", file.c_str(),
                    static_cast<long long>(chapter.offset), chapter.title.c_str());
      }
    }
    for (int64_t offset : expected.offsets) {
      if (!found.count(offset)) {
        ++missed;
        std::printf("heading missed: %s %lld\n", file.c_str(), static_cast<long long>(offset));
      }
    }
  }
  const double precision = static_cast<double>(right) / std::max<int64_t>(1, right + wrong);
  const double recall = static_cast<double>(right) / std::max<int64_t>(1, right + missed);
  RecordProperty("precision", std::to_string(precision));
  RecordProperty("recall", std::to_string(recall));
  EXPECT_GE(precision, 0.99);
  EXPECT_GE(recall, 0.97);
}

}  // namespace
}  // namespace sablorin
