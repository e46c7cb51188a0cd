#include "handlers/open_failure_text.h"

#include <cstring>

#include "reader/text.h"

namespace sablorin {

std::string OpenFailureReason(const OpenFailure& failure) {
  switch (failure.kind) {
    case OpenFailureKind::kNotFound:
      return "\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA";  // 文件不存在
    case OpenFailureKind::kNoPermission:
      // 没有读取这个文件的权限
      return "\xC3\xBB\xD3\xD0\xB6\xC1\xC8\xA1\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xB5\xC4\xC8\xA8\xCF"
             "\xDE";
    case OpenFailureKind::kDirectory:
      // 这是一个文件夹，不是文件
      return "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xA3\xAC\xB2\xBB\xCA\xC7\xCE"
             "\xC4\xBC\xFE";
    case OpenFailureKind::kNotRegularFile:
      return "\xD5\xE2\xB2\xBB\xCA\xC7\xC6\xD5\xCD\xA8\xCE\xC4\xBC\xFE";  // 这不是普通文件
    case OpenFailureKind::kNone:
    case OpenFailureKind::kOther:
      break;
  }
  return ConcatText("\xCF\xB5\xCD\xB3\xB4\xED\xCE\xF3\xA3\xBA",  // 系统错误：
                    std::strerror(failure.system_code));
}

}  // namespace sablorin
