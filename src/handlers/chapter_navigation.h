#pragma once

#include <vector>

#include "reader/chapter_index.h"
#include "reader/chapter_scan.h"

// The chapters of the book on display: found in the background once its first page shows,
// listed, stepped through, and corrected by the reader.
namespace sablorin {

/** Starts looking for the chapters of the book on display (from the cache, or a scan). */
void IndexChapters();
/** Forgets the chapters of the book on display, stopping a scan under way. */
void StopChapterIndex();
/** Forgets the chapters known unless they are those of the book at `path`. */
void ForgetChaptersOfAnotherBook(const std::string& path);

/** The chapters known so far, the reader's marks applied; shared, not copied. */
ChapterIndexer::Chapters KnownChapters();

/** The handlers of the chapter list, its two keys and the context menu's marks. */
void ChapterListRequested();
void NextChapterRequested();
void PreviousChapterRequested();
void MarkChapterRequested();
void UnmarkChapterRequested();
/** Lines shaped like the one under the mouse become chapters: the reader's rule for the
 * book, kept with the marks; the list shows at once what it finds. */
void ChapterRuleRequested();

/** The chapter a byte offset lies in, by index into `chapters`; -1 before the first. */
int ChapterAt(const std::vector<Chapter>& chapters, int64_t offset);

}  // namespace sablorin
