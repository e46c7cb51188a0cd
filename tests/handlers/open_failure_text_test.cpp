#include "handlers/open_failure_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace sablorin {
namespace {

TEST(OpenFailureReason, SaysWhyInChinese) {
  const std::pair<OpenFailure, std::string> cases[] = {
      {{OpenFailureKind::kNotFound, ENOENT},
       "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA"},  // 文件不存在
      {{OpenFailureKind::kNoPermission, EACCES},
       "\xC3\xBB\xD3\xD0\xB6\xC1\xC8\xA1\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xC8\xA8\xCF\xDE"},
      {{OpenFailureKind::kDirectory, EISDIR},  // 这是一个文件夹，不是文件
       "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xB2\xBB\xCA\xC7\xCE\xC4"
       "\xBC\xFE"},
      {{OpenFailureKind::kNotRegularFile, EINVAL},
       "\xD5\xE2\xB2\xBB\xCA\xC7\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE"},  // 这不是普通文件
      {{OpenFailureKind::kOther, EIO},
       std::string("\xCF\xB5\xCD\xB3\xB4\xED\xCE\xF3\xA3\xBA") + std::strerror(EIO)},  // 系统错误：
  };
  for (const auto& [failure, reason] : cases) {
    EXPECT_EQ(OpenFailureReason(failure), reason) << static_cast<int>(failure.kind);
  }
}

}  // namespace
}  // namespace sablorin
