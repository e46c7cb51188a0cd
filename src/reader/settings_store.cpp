#include "reader/settings_store.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "reader/settings.h"
#include "reader/text.h"

namespace sablorin {
namespace {

// A change that another copy's lock held up; the window's thread alone makes and keeps them.
struct WaitingChange {
  std::string folder;  // the settings folder it was made for
  std::string name;
  FileChange change;
};

std::deque<WaitingChange>& Waiting() {
  static std::deque<WaitingChange> waiting;
  return waiting;
}

struct Refusals {
  std::mutex mutex;
  std::set<std::pair<std::string, os::StoreRefusal>> told;
  std::vector<StoreRefusalNote> fresh;
};

Refusals& TheRefusals() {
  static auto* refusals = new Refusals;  // never destroyed: a scan may note one at the end
  return *refusals;
}

// What was read beside the settings under the living pin, until this process changes a file.
struct PinnedReads {
  std::mutex mutex;
  uint64_t pin = 0;
  std::map<std::pair<std::string, std::string>, os::StoreRead> reads;
};

PinnedReads& ThePinnedReads() {
  static PinnedReads reads;
  return reads;
}

void ForgetPinnedReads() {
  PinnedReads& pinned = ThePinnedReads();
  const std::lock_guard<std::mutex> lock(pinned.mutex);
  pinned.reads.clear();
}

// "chapter-marks/NAME" names a file in an inner folder.
struct FileWithin {
  std::string inner, name;
};

FileWithin Split(const std::string& name) {
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash), name.substr(slash + 1)};
}

// Where the file lies: the folder itself, or an inner one held in `inner`.
const os::StoreFolder* FolderFor(const os::StoreFolder& folder, const std::string& folder_path,
                                 const FileWithin& file, bool create, os::StoreFolder& inner) {
  if (file.inner.empty()) return &folder;
  inner = folder.Inner(file.inner, create);
  if (inner.held()) return &inner;
  if (inner.refusal() != os::StoreRefusal::kMissing) {
    NoteStoreRefusal(ConcatText(folder_path, "/", file.inner), inner.refusal());
  }
  return nullptr;
}

os::StoreRead ReadNoting(const os::StoreFolder& holder, const std::string& folder_path,
                         const std::string& name) {
  os::StoreRead read = holder.Read(Split(name).name);
  if (!read.content && read.refusal != os::StoreRefusal::kMissing) {
    NoteStoreRefusal(ConcatText(folder_path, "/", name), read.refusal);
  }
  return read;
}

os::StoreRead ReadFile(const os::StoreFolder& folder, const std::string& folder_path,
                       const std::string& name) {
  os::StoreFolder inner;
  const os::StoreFolder* holder = FolderFor(folder, folder_path, Split(name), false, inner);
  if (!holder) return {std::nullopt, inner.refusal()};
  return ReadNoting(*holder, folder_path, name);
}

// Makes one change now, under the lock: false when the file could not be read or written.
bool Make(const os::StoreFolder& folder, const std::string& folder_path, const std::string& name,
          const FileChange& change) {
  os::StoreFolder inner;
  const os::StoreFolder* holder = FolderFor(folder, folder_path, Split(name), true, inner);
  if (!holder) return false;
  const os::StoreRead read = ReadNoting(*holder, folder_path, name);
  if (!read.content && read.refusal != os::StoreRefusal::kMissing) return false;
  const std::optional<std::string> content = change(read.content);
  return content && holder->Store(Split(name).name, *content);
}

// Makes the changes that wait for this folder, in order; the lock is held.
void MakeWaiting(const os::StoreFolder& folder, const std::string& folder_path) {
  std::deque<WaitingChange>& waiting = Waiting();
  for (auto it = waiting.begin(); it != waiting.end();) {
    if (it->folder != folder_path) {
      ++it;
      continue;
    }
    Make(folder, folder_path, it->name, it->change);
    it = waiting.erase(it);
  }
}

bool NoneWaitFor(const std::string& folder_path) {
  for (const WaitingChange& change : Waiting()) {
    if (change.folder == folder_path) return false;
  }
  return true;
}

}  // namespace

os::StoreFolder OpenStoreFolder(const std::string& path, bool create) {
  os::StoreFolder folder = os::StoreFolder::Open(path, create);
  // A folder not made yet is no fault: the first write makes it.
  if (!folder.held() && folder.refusal() != os::StoreRefusal::kMissing) {
    NoteStoreRefusal(path, folder.refusal());
  }
  return folder;
}

os::StoreRead ReadBesideSettings(const std::string& name) {
  const std::string folder_path = SettingsFolder();
  const uint64_t pin = LivingSettingsPin();
  PinnedReads& pinned = ThePinnedReads();
  if (pin != 0) {
    const std::lock_guard<std::mutex> lock(pinned.mutex);
    const auto kept = pinned.reads.find({folder_path, name});
    if (pinned.pin == pin && kept != pinned.reads.end()) return kept->second;
  }
  const os::StoreFolder folder = OpenStoreFolder(folder_path, false);
  os::StoreRead read = folder.held() ? ReadFile(folder, folder_path, name)
                                     : os::StoreRead{std::nullopt, folder.refusal()};
  for (const WaitingChange& waiting : Waiting()) {
    if (waiting.folder != folder_path || waiting.name != name) continue;
    if (!read.content && read.refusal != os::StoreRefusal::kMissing) break;
    if (std::optional<std::string> changed = waiting.change(read.content)) {
      read = {std::move(changed), os::StoreRefusal::kNone};
    }
  }
  if (pin != 0) {
    const std::lock_guard<std::mutex> lock(pinned.mutex);
    if (pinned.pin != pin) pinned.reads.clear();
    pinned.pin = pin;
    pinned.reads[{folder_path, name}] = read;
  }
  return read;
}

bool ChangeBesideSettings(const std::string& name, FileChange change) {
  ForgetPinnedReads();
  const std::string folder_path = SettingsFolder();
  const os::StoreFolder folder = OpenStoreFolder(folder_path, true);
  if (!folder.held()) return false;
  // While changes wait, another copy held the lock a moment ago: no new wait for it.
  const bool none_wait = NoneWaitFor(folder_path);
  const os::WriterLock lock(folder, none_wait ? kLockWait : std::chrono::milliseconds(0));
  if (!lock.held()) {
    Waiting().push_back({folder_path, name, std::move(change)});
    return true;
  }
  if (!none_wait) MakeWaiting(folder, folder_path);
  return Make(folder, folder_path, name, change);
}

bool StoreWaitingChanges(std::chrono::milliseconds wait) {
  if (Waiting().empty()) return true;
  ForgetPinnedReads();
  const std::string folder_path = SettingsFolder();
  if (NoneWaitFor(folder_path)) return false;  // they belong to a folder no longer used
  const os::StoreFolder folder = OpenStoreFolder(folder_path, true);
  const os::WriterLock lock(folder, wait);
  if (!lock.held()) return false;
  MakeWaiting(folder, folder_path);
  return Waiting().empty();
}

void NoteStoreRefusal(const std::string& path, os::StoreRefusal reason) {
  Refusals& refusals = TheRefusals();
  const std::lock_guard<std::mutex> lock(refusals.mutex);
  if (refusals.told.insert({path, reason}).second) refusals.fresh.push_back({path, reason});
}

std::vector<StoreRefusalNote> TakeStoreRefusals() {
  Refusals& refusals = TheRefusals();
  const std::lock_guard<std::mutex> lock(refusals.mutex);
  return std::exchange(refusals.fresh, {});
}

}  // namespace sablorin
