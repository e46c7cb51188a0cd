#include "handlers/store_warnings.h"

#include "reader/settings.h"
#include "reader/settings_store.h"
#include "toolkit/toolkit.h"

namespace sablorin {
namespace {

// The first line of the warning: why the folder or file at the second line is not used.
const char* Why(os::StoreRefusal reason) {
  switch (reason) {
    case os::StoreRefusal::kNotOwned:
      return "这个文件夹不属于你，阅读记录不会存在这里：";
    case os::StoreRefusal::kOthersMayWrite:
      return "别的用户也能改动这个文件夹，阅读记录不会存在这里：";
    case os::StoreRefusal::kLink:
      return "这是一个链接，不会经由它读写：";
    case os::StoreRefusal::kNotAFile:
      return "这里不是普通的文件或文件夹，不会读写：";
    case os::StoreRefusal::kUnknownContent:
      return "这个文件无法识别（可能来自另一个版本），保持原样，不会改写：";
    case os::StoreRefusal::kNone:
    case os::StoreRefusal::kMissing:
    case os::StoreRefusal::kOther:
      break;
  }
  return "无法读写：";
}

constexpr char kReadingGoesOn[] = "阅读照常进行，只是这些记录不会保存。";

}  // namespace

void TellStoreRefusals() {
  for (const StoreRefusalNote& note : TakeStoreRefusals()) {
    ShowWarning({Why(note.reason), note.path, kReadingGoesOn});
  }
}

void StoreKeptWrites() {
  FlushKeptWrites();
  TellStoreRefusals();
}

}  // namespace sablorin
