#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reader/os_store.h"

// The files beside the settings (setup.ini, places.txt, the chapter marks): one folder, one
// writers' lock among the copies of the program, and changes that wait for the lock
// rather than hold up the window.
namespace sablorin {

/** How long a change waits for the lock that another copy of the program holds. */
inline constexpr std::chrono::milliseconds kLockWait{25};

/** The file's new content from its old one (nothing when it is missing); nothing from the
 * change leaves the file as it is. */
using FileChange = std::function<std::optional<std::string>(const std::optional<std::string>&)>;

/**
 * The file `name` beside the settings ("chapter-marks/NAME" for one in that folder), with
 * the changes this run made to it that still wait for the lock.
 */
os::StoreRead ReadBesideSettings(const std::string& name);

/**
 * Makes the change under the writers' lock, after any changes still waiting. When another
 * copy holds the lock past kLockWait, the change waits, in order, for the next change or
 * StoreWaitingChanges, and reads see it at once. False when it could not be made.
 */
bool ChangeBesideSettings(const std::string& name, FileChange change);

/** Makes the changes that wait, waiting at most `wait` for the lock; true when none is left. */
bool StoreWaitingChanges(std::chrono::milliseconds wait);

/** Opens a folder of the program's own; a refusal is noted for TakeStoreRefusals. */
os::StoreFolder OpenStoreFolder(const std::string& path, bool create);

struct StoreRefusalNote {
  std::string path;  // the folder or the file
  os::StoreRefusal reason;
};
/** Notes why a folder or file of the program's own is not used; any thread. */
void NoteStoreRefusal(const std::string& path, os::StoreRefusal reason);
/** The refusals noted since the last call, each one once in a run. */
std::vector<StoreRefusalNote> TakeStoreRefusals();

}  // namespace sablorin
