#include "app/start_up.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/book_report.h"
#include "app/command_line.h"
#include "appearance/title_cycle.h"
#include "handlers/chapter_navigation.h"
#include "handlers/encoding_choice.h"
#include "handlers/find_in_book.h"
#include "handlers/look.h"
#include "handlers/page_navigation.h"
#include "handlers/store_warnings.h"
#include "handlers/window_events.h"
#include "reader/background_task.h"
#include "reader/fnv.h"
#include "reader/os_file.h"
#include "reader/os_store.h"
#include "reader/settings.h"
#include "reader/settings_store.h"
#include "toolkit/toolkit.h"

namespace sablorin {
namespace {

constexpr EventBinding kEventBindings[] = {
    {kMainWindow, Event::kCreated, WindowCreated},
    {kMainWindow, Event::kSizeChanged, WindowSizeChanged},
    {按钮1, Event::kClicked, ChooseBookClicked},
    {按钮3, Event::kClicked, NextPageClicked},
    {按钮2, Event::kClicked, PreviousPageClicked},
    // The sliders' handlers, which also keep the look chosen.
    {滑块条1, Event::kPositionChanged, TextColourChosen},
    {滑块条3, Event::kPositionChanged, BackColourChosen},
    {滑块条2, Event::kPositionChanged, FontSizeChosen},
    {时钟1, Event::kTick, TitleTimerTick},
    {kMainWindow, Event::kBookshelf, BookshelfRequested},
    {kMainWindow, Event::kFileDropped, BookDropped},
    {kMainWindow, Event::kChapterList, ChapterListRequested},
    {kMainWindow, Event::kNextChapter, NextChapterRequested},
    {kMainWindow, Event::kPreviousChapter, PreviousChapterRequested},
    {kMainWindow, Event::kFind, FindRequested},
    {kMainWindow, Event::kFindNext, FindNextRequested},
    {kMainWindow, Event::kFindPrevious, FindPreviousRequested},
    {kMainWindow, Event::kGoTo, GoToRequested},
    {kMainWindow, Event::kEncodingChosen, EncodingChosen},
    {kMainWindow, Event::kMarkChapter, MarkChapterRequested},
    {kMainWindow, Event::kUnmarkChapter, UnmarkChapterRequested},
    {kMainWindow, Event::kChapterRule, ChapterRuleRequested},
    {kMainWindow, Event::kScrolledPastTop, ScrolledPastTop},
    {kMainWindow, Event::kViewScrolled, ViewScrolled},
    {kMainWindow, Event::kDayNight, DayNightChosen},
    {kMainWindow, Event::kBookHandedOver, BookHandedOver},
};

// At the end, how long changes held up by another copy's lock may wait for it.
constexpr std::chrono::seconds kLastLockWait{10};

}  // namespace

int RunProgram(int argc, char** argv) {
  const CommandLine line =
      ParseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  const TextStreams text = line.action == CommandLine::Action::kRun
                               ? TextStreams{stdout, stderr}
                               : PrepareTextOutput(line.action == CommandLine::Action::kChapters ||
                                                   line.action == CommandLine::Action::kEncoding);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(UsageText().c_str(), text.out);
      return 0;
    case CommandLine::Action::kVersion:
      std::fputs(VersionText().c_str(), text.out);
      return 0;
    case CommandLine::Action::kRefuse:
      std::fprintf(text.errors, "sablorin: %s\nTry 'sablorin --help'.\n", line.message.c_str());
      return 2;
    case CommandLine::Action::kChapters:
      return PrintChapters(line.book, text.out, text.errors);
    case CommandLine::Action::kEncoding:
      return PrintEncoding(line.book, text.out, text.errors);
    case CommandLine::Action::kRun:
      break;
  }
  return RunWithToolkit(argc, argv, [&] {
    os::IgnoreFileSizeSignal();  // a full disk must fail a settings write, not end the reader
    // A book named from a terminal lies where the program was started, not in its own folder.
    const std::string book = os::FullPath(line.book);
    // One window reads for the settings: a run started while it is open hands it the book.
    if (JoinRunningWindow(RunChannelName(), book)) return 0;
    os::ChangeDirectory(ProgramDirectory());
    return StartRoutine(book);
  });
}

std::span<const EventBinding> ProgramEventBindings() { return kEventBindings; }

std::string RunChannelName() {
  char hash[17];
  std::snprintf(hash, sizeof(hash), "%016llx",
                static_cast<unsigned long long>(Fnv1a(SettingsFolder())));
  return std::string("sablorin-") + hash;
}

void OpenBookAtStart(const std::string& book) {
  if (book.empty()) return OpenLastBook();
  OpenChosenBook(book);
}

int StartRoutine(const std::string& book) {
  {
    const SettingsPin pin;             // the window and the first page read the settings often
    CreateMainWindow(kEventBindings);  // returns only with the window built
    RunWhenIdle(TellStoreRefusals);    // a settings folder refused at start-up
    OpenBookAtStart(book);
  }
  RunMessageLoop();
  StopChapterIndex();  // a scan under way ends with the window
  WaitForDetachedWork(std::chrono::seconds(2));
  FlushKeptWrites();  // what the last handler kept for later is stored before the end
  // With the window gone, a change held up by another copy's lock may wait longer.
  StoreWaitingChanges(kLastLockWait);
  return 0;
}

}  // namespace sablorin
