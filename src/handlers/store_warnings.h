#pragma once

// The reader is told, once in a run, of each folder or file of the program's own that is not
// used (another user's folder, a link in a file's place): reading goes on without it.
namespace sablorin {

/** A warning for each refusal noted since the last call. */
void TellStoreRefusals();

/** Stores the writes kept for after the page, then tells of any refusal: idle work. */
void StoreKeptWrites();

}  // namespace sablorin
