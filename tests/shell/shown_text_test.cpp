#include "shell/shown_text.h"

#include <gtest/gtest.h>

namespace sablorin {
namespace {

TEST(ShownText, GbkDecodesLikeCodePage936) {
  EXPECT_EQ(DecodeGbk("\xCA\xD7\xD2\xB3"), QString::fromUtf8("首页"));
  EXPECT_EQ(DecodeGbk("\x80"), QString::fromUtf8("€"));
  EXPECT_EQ(DecodeGbk("abc"), QString("abc"));
}

TEST(ShownText, ATrailingLeadByteIsNotCarriedIntoTheNextText) {
  DecodeGbk("ab\xB0");
  EXPECT_EQ(DecodeGbk("\xA1"), DecodeGbk(std::string_view("\xA1")));
  EXPECT_NE(DecodeGbk("\xA1"), QString::fromUtf8("啊"));
}

TEST(ShownText, ValidUtf8WithHighBytesIsShownAsUtf8) {
  EXPECT_EQ(DecodeShownText("\xE4\xB9\xA6"), QString::fromUtf8("书"));
  EXPECT_EQ(DecodeShownText("\xCA\xE9"), QString::fromUtf8("书"));
}

TEST(ShownText, EachPartOfAPathIsDecodedOnItsOwn) {
  EXPECT_EQ(DecodePath("/books/\xE4\xB9\xA6/\xCA\xE9.txt"), QString::fromUtf8("/books/书/书.txt"));
  EXPECT_EQ(DecodePath("\xCA\xE9/"), QString::fromUtf8("书/"));
  EXPECT_EQ(DecodePath(""), QString());
}

TEST(ContentDecoder, FirstHighByteTextDecidesUntilReset) {
  ContentDecoder decoder;
  EXPECT_EQ(decoder.Decode("ascii"), QString("ascii"));
  EXPECT_EQ(decoder.Decode("\xE4\xB9\xA6"), QString::fromUtf8("书"));
  EXPECT_EQ(decoder.Decode("\xC3\xA9"), QString::fromUtf8("é"));
  decoder.Reset();
  EXPECT_EQ(decoder.Decode("\xCA\xE9"), QString::fromUtf8("书"));
  EXPECT_EQ(decoder.Decode("\xC3\xA9"), QString::fromUtf8("茅"));
}

}  // namespace
}  // namespace sablorin
