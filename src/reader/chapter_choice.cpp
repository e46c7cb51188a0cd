#include "reader/chapter_choice.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <unordered_map>

#include "reader/fnv.h"

namespace sablorin {
namespace {

// A heading's title is a name; past this many characters it is a sentence.
constexpr int kLongestTitle = 40;
// A glued title (第一章重生) is a short name; running text goes on longer.
constexpr int kLongestGluedTitle = 20;
// Words that follow a number in running text but never start a heading's title.
constexpr std::u32string_view kGluedParticles = U"的了是在中里时后就也还都和与把被给对个位次天年名";
// Fewer clear headings than this say too little about where a book's headings stand.
constexpr int kFewestClearHeadings = 3;
// A book writes its headings glued when at least this many are, and more than are clear.
constexpr int kFewestGlued = 3;
// Below this many members a series of numbered titles may be a list.
constexpr int kShortestSeries = 3;
// Text lines from one chapter's title to the next, as most of a chain has them: a heading
// and a few lines of text (a chapter of a line or two, a leave note, may stand among them).
constexpr int64_t kSeriesSpacing = 4;
// A series of chapters spans at least this share (one in so many) of the book's lines.
constexpr int64_t kSeriesCoverage = 3;
// A volume's count starts again here (0 for a prologue numbered with its chapters).
constexpr int64_t kFirstNumber = 1;
// What one member of a series is worth against a step that is not the next number.
constexpr int64_t kMemberWorth = 16;
// The score of a title that cannot start a chain.
constexpr int64_t kNoChain = INT64_MIN / 2;
// A skipped chapter or two (a post taken down) keeps the series; a list jumps further.
constexpr int64_t kLargestSeriesGap = 3;
// A title (or a chain) is weighed against this many before it when series are linked: a
// list inside a chapter lies between two chapters, never further back.
constexpr size_t kSeriesLookBack = 16;
// A collection holds many stories; one or two short lines alone are a verse or a cry.
constexpr int kFewestStories = 4;
// A short line alone this many times in one book, and for one name in so many, is a label
// that stands in every story (注释, 译文); a few stories may share a name (扬之水).
constexpr int kLabelRepeats = 3;
constexpr int kLabelShare = 8;
// Headings of one unit on this many lines in a row are a list or a table of contents.
constexpr int kListRunLength = 3;

class Choice {
 public:
  Choice(std::vector<HeadingFound>& found, ChoiceRules rules) : found_(found), rules_(rules) {}

  std::vector<Chapter> Run() {
    Survey();
    KeepByKind();
    NumberedTitleSeries();
    TitledStories();
    // In the book's order already unless a series or the stories were added.
    const auto earlier = [](const HeadingFound* a, const HeadingFound* b) {
      return a->offset < b->offset;
    };
    if (!std::is_sorted(kept_.begin(), kept_.end(), earlier)) {
      std::sort(kept_.begin(), kept_.end(), earlier);
    }
    DropTableOfContents();
    DropLists();
    return Chapters();
  }

 private:
  bool On(ChoiceRule rule) const { return rules_.test(static_cast<size_t>(rule)); }

  // Set off, a name rather than a sentence, not the end of a part.
  bool Plain(const HeadingShape& s) const {
    return (s.separated || !On(ChoiceRule::kSeparatedWord)) &&
           !(s.sentence && On(ChoiceRule::kProseTitle)) &&
           !(s.closing && On(ChoiceRule::kClosingLine)) &&
           !(s.title_length > kLongestTitle && On(ChoiceRule::kLongTitle));
  }

  static bool IsChapterUnit(char32_t unit) { return unit != 0 && !IsVolumeUnit(unit); }

  // The unit the book numbers its chapters with, and how it writes its headings.
  void Survey() {
    for (const HeadingFound& f : found_) {
      const HeadingShape& s = f.shape;
      if (s.kind == HeadingKind::kNumbered && !s.sentence && !s.closing &&
          s.title_length <= kLongestTitle) {
        ++unit_count_[s.unit];
      }
    }
    int main_count = 0;
    for (const auto& [unit, count] : unit_count_) {
      if (IsChapterUnit(unit) && count > main_count) main_unit_ = unit, main_count = count;
    }
    has_chapter_units_ = main_unit_ != 0;
    if (!has_chapter_units_) {
      for (const auto& [unit, count] : unit_count_) {
        if (count > main_count) main_unit_ = unit, main_count = count;
      }
    }
    int clear_indented = 0;
    for (const HeadingFound& f : found_) {
      if (f.shape.kind == HeadingKind::kNumbered && f.shape.unit == main_unit_ &&
          f.shape.separated && Plain(f.shape)) {
        ++clear_;
        clear_indented += f.indented;
      }
    }
    // Most books indent their text, not their headings.
    headings_indented_ = clear_indented * 2 > clear_;
    int glued = 0;
    for (const HeadingFound& f : found_) {
      glued += f.shape.kind == HeadingKind::kNumbered && !f.shape.separated && !f.shape.sentence &&
               !f.shape.closing && GluedLikeHeading(f);
    }
    glued_style_ = glued > clear_ && glued >= kFewestGlued;
  }

  // A title glued to the unit (第一章重生) reads as running text when a particle follows
  // the unit (第一章的…), or when the line sits where the book's clear headings do not.
  bool GluedLikeHeading(const HeadingFound& f) const {
    const HeadingShape& s = f.shape;
    return s.unit == main_unit_ && s.title_length <= kLongestGluedTitle &&
           !(On(ChoiceRule::kGluedParticle) &&
             kGluedParticles.find(s.title_start) != std::u32string_view::npos) &&
           !(On(ChoiceRule::kGluedMargin) && clear_ >= kFewestClearHeadings &&
             f.indented != headings_indented_);
  }

  bool OnTheCount(int64_t number) const {
    return number == last_number_ + 1 || last_number_ < 0 || (number == 1 && last_number_ > 1);
  }

  bool KeepNumbered(const HeadingFound& f) const {
    const HeadingShape& s = f.shape;
    if (s.closing && On(ChoiceRule::kClosingLine)) return false;
    if (s.title_length > kLongestTitle && On(ChoiceRule::kLongTitle)) return false;
    if (s.sentence && On(ChoiceRule::kProseTitle)) {
      // 第一章 他终于回来了。: set off by a space or a colon, and next on the count.
      const bool set_off = s.mark == U' ' || s.mark == U'\u3000' || s.mark == U'\t' ||
                           s.mark == U'：' || s.mark == U':';
      if (!On(ChoiceRule::kProseTitleOnTheCount) || !set_off || s.unit != main_unit_ ||
          !OnTheCount(s.number)) {
        return false;
      }
    }
    if (!s.separated) {
      if (On(ChoiceRule::kGluedOnTheCount) && !OnTheCount(s.number)) return false;
      if (!GluedLikeHeading(f)) return false;
      const bool glued_style = glued_style_ && On(ChoiceRule::kGluedStyle);
      if (!glued_style && On(ChoiceRule::kGluedAmongClear) &&
          (clear_ < kFewestClearHeadings || s.title_length <= 1)) {
        return false;
      }
    }
    const auto count = unit_count_.find(s.unit);
    return s.unit == main_unit_ || IsVolumeUnit(s.unit) || !On(ChoiceRule::kMentionedUnit) ||
           (count != unit_count_.end() && count->second >= 2);
  }

  void KeepByKind() {
    for (HeadingFound& f : found_) {
      const HeadingShape& s = f.shape;
      bool keep = false;
      switch (s.kind) {
        case HeadingKind::kNumbered:
          keep = KeepNumbered(f);
          if (keep && s.unit == main_unit_) last_number_ = s.number;
          if (keep && IsChapterUnit(s.unit)) ++numbered_;
          break;
        case HeadingKind::kVolume:
        case HeadingKind::kSpecial:
        case HeadingKind::kEnglish:
          keep = Plain(s);
          break;
        case HeadingKind::kRule:  // the reader's word for the book
          keep = true;
          break;
        case HeadingKind::kListed:
        case HeadingKind::kTitled:
          break;
      }
      if (keep) kept_.push_back(&f);
    }
  }

  bool VolumeBetween(int64_t from_line, int64_t to_line) const {
    const auto after = std::upper_bound(volume_lines_.begin(), volume_lines_.end(), from_line);
    return after != volume_lines_.end() && *after < to_line;
  }

  // Numbered titles (001 标题) as one series through the book: chains of rising numbers
  // written one way, with chapters of text between them, that go on from one another.
  void NumberedTitleSeries() {
    if (On(ChoiceRule::kNumberedTitlesAlone) && numbered_ >= kShortestSeries) return;
    for (const HeadingFound* f : kept_) {
      if (IsLevelZero(*f)) volume_lines_.push_back(f->text_line);
    }
    std::sort(volume_lines_.begin(), volume_lines_.end());
    // The form the longest series is written in (001 标题 and 001　标题 alike, not 2、), and
    // the margin it stands at: a numbered line in the text stands where the text does.
    std::map<std::pair<char32_t, bool>, std::vector<HeadingFound*>> forms;
    for (HeadingFound* f : ListedTitles()) {
      forms[{On(ChoiceRule::kSeriesFormat) ? FormOf(f->shape.mark) : 0,
             On(ChoiceRule::kSeriesAtTheirMargin) && f->indented}]
          .push_back(f);
    }
    std::vector<HeadingFound*> series;
    for (const auto& [form, members] : forms) {
      std::vector<HeadingFound*> longest = Series(members);
      if (longest.size() > series.size()) series = std::move(longest);
    }
    // Chapters run through the book; a numbered list, however spaced, stays in one place.
    // The book's lines are known up to its last line that reads like a heading.
    if (On(ChoiceRule::kSeriesCoversTheBook) && !series.empty() &&
        (series.back()->text_line - series.front()->text_line) * kSeriesCoverage <
            found_.back().text_line) {
      series.clear();
    }
    kept_.insert(kept_.end(), series.begin(), series.end());
    numbered_ += static_cast<int>(series.size());
  }

  // The numbered titles that may be chapters: once each, and never on lines in a row, where
  // a list or a table of contents stands.
  std::vector<HeadingFound*> ListedTitles() {
    std::vector<HeadingFound*> titles;
    for (HeadingFound& f : found_) {
      if (f.shape.kind != HeadingKind::kListed || f.shape.title_length > kLongestTitle) continue;
      // A download that writes a title twice, on lines in a row, means one chapter.
      if (!RepeatsTheLineBefore(titles, f)) titles.push_back(&f);
    }
    if (On(ChoiceRule::kSeriesSpacing)) {
      // A table of contents ends where the first chapter starts the count again; a line of
      // text that starts with a count (19岁那年) is no list's item.
      const auto listed_with = [&](size_t a, size_t b) {
        return titles[a]->text_line + 1 == titles[b]->text_line &&
               titles[a]->shape.number < titles[b]->shape.number &&
               !(On(ChoiceRule::kCountOnlyOnTheCount) &&
                 (titles[a]->shape.counted || titles[b]->shape.counted));
      };
      std::vector<HeadingFound*> apart;
      for (size_t i = 0; i < titles.size(); ++i) {
        if (!(i + 1 < titles.size() && listed_with(i, i + 1)) &&
            !(i > 0 && listed_with(i - 1, i))) {
          apart.push_back(titles[i]);
        }
      }
      titles = std::move(apart);
    }
    return titles;
  }

  // Marks that differ only in width or kind of space write a series the same way, and a
  // download writes a title after its number with or without a space (001新世纪, 007 世界).
  static char32_t FormOf(char32_t mark) {
    switch (mark) {
      case 0:
      case U'\u3000':
      case U'\t':
      case U'\u00A0':
        return U' ';
      case U'．':
        return U'.';
      case U'：':
        return U':';
      default:
        return mark;
    }
  }

  // A line in the middle of the text (a numbered step, a count) stands where the text
  // stands; the book's titles or names stand where most of them do.
  static void KeepMajorityMargin(std::vector<HeadingFound*>& lines) {
    const auto indented = std::count_if(lines.begin(), lines.end(),
                                        [](const HeadingFound* f) { return f->indented; });
    const bool margin_indented = indented * 2 > static_cast<ptrdiff_t>(lines.size());
    std::erase_if(lines, [&](const HeadingFound* f) { return f->indented != margin_indented; });
  }

  // The series among `titles` (in the book's order): chains of rising numbers, allowing a
  // gap, a repeat and a new start after a volume, and then the chains that go on from one
  // another. Empty when there are too few members to tell a series from a list.
  std::vector<HeadingFound*> Series(const std::vector<HeadingFound*>& titles) const {
    // score: what the members are worth, less 1 for every step that is not the next.
    const size_t n = titles.size();
    // A title a line or two from another is worth less: a list's item that meets the count,
    // or a chapter that is only a note.
    std::vector<int64_t> worth(n, kMemberWorth);
    for (size_t i = 0; i + 1 < n && On(ChoiceRule::kSeriesSpacing); ++i) {
      if (titles[i + 1]->text_line - titles[i]->text_line < kSeriesSpacing) {
        worth[i] = worth[i + 1] = kMemberWorth / 2;
      }
    }
    // A title that starts as a count does (051日本, or 4 月 25 日 in the text) starts no
    // chain and joins one only as the next number, worth little.
    std::vector<int64_t> score(n);
    for (size_t i = 0; i < n; ++i) {
      if (titles[i]->shape.counted && On(ChoiceRule::kCountOnlyOnTheCount)) {
        worth[i] = kMemberWorth / 4;
        score[i] = kNoChain;
      } else {
        score[i] = worth[i];
      }
    }
    std::vector<size_t> from(n, SIZE_MAX);
    for (size_t i = 0; i < n; ++i) {
      const HeadingFound& b = *titles[i];
      for (size_t j = i > kSeriesLookBack ? i - kSeriesLookBack : 0; j < i; ++j) {
        const HeadingFound& a = *titles[j];
        if (score[j] == kNoChain) continue;
        const int64_t step = b.shape.number - a.shape.number;
        if (b.shape.counted && On(ChoiceRule::kCountOnlyOnTheCount) && step != 1) continue;
        const bool next = step == 1;
        // A number given twice is one chapter given twice; under another title it is a
        // list's item that happens to meet the count.
        const bool repeat =
            step == 0 && On(ChoiceRule::kSeriesGaps) &&
            (!On(ChoiceRule::kRepeatUnderItsTitle) || TitleKey(a.title) == TitleKey(b.title));
        const bool gap =
            (repeat || (step > 1 && step <= kLargestSeriesGap)) && On(ChoiceRule::kSeriesGaps);
        const bool restart = b.shape.number <= kFirstNumber && On(ChoiceRule::kSeriesRestarts) &&
                             VolumeBetween(a.text_line, b.text_line);
        if (!next && !gap && !restart) continue;
        // On a tie the nearer title links: a volume that starts again at 1 keeps its own.
        const int64_t linked = score[j] + worth[i] - (next || restart ? 0 : 1);
        if (score[i] == kNoChain || linked >= score[i]) score[i] = linked, from[i] = j;
      }
    }
    // Chains, best first; a title belongs to the first chain that reaches it.
    std::vector<size_t> ends(n);
    std::iota(ends.begin(), ends.end(), size_t{0});
    std::stable_sort(ends.begin(), ends.end(),
                     [&](size_t a, size_t b) { return score[a] > score[b]; });
    std::vector<bool> used(n, false);
    std::vector<std::vector<HeadingFound*>> chains;
    for (size_t end : ends) {
      std::vector<HeadingFound*> chain;
      for (size_t k = end; k != SIZE_MAX && !used[k]; k = from[k]) {
        used[k] = true;
        chain.push_back(titles[k]);
      }
      std::reverse(chain.begin(), chain.end());
      // Nor does one end a chain: a date after the last chapter.
      while (!chain.empty() && chain.back()->shape.counted &&
             On(ChoiceRule::kCountOnlyOnTheCount)) {
        chain.pop_back();
      }
      if (static_cast<int>(chain.size()) >= kShortestSeries && ChapterSpaced(chain)) {
        chains.push_back(std::move(chain));
      }
      if (!On(ChoiceRule::kSeriesPieces) && !chains.empty()) return chains.front();
    }
    return JoinedChains(std::move(chains));
  }

  // Chapters have text between them; a list's items have a line or two.
  bool ChapterSpaced(const std::vector<HeadingFound*>& chain) const {
    if (!On(ChoiceRule::kSeriesSpacing)) return true;
    std::vector<int64_t> spacing;
    for (size_t i = 1; i < chain.size(); ++i) {
      spacing.push_back(chain[i]->text_line - chain[i - 1]->text_line);
    }
    const auto middle = spacing.begin() + static_cast<ptrdiff_t>((spacing.size() - 1) / 2);
    std::nth_element(spacing.begin(), middle, spacing.end());
    return *middle >= kSeriesSpacing;
  }

  // The chains that make one series, most members in all: each after the one before it,
  // counting on past it or starting again (a volume without a heading of its own). A
  // chain that lies within another's span is a list inside a chapter.
  static std::vector<HeadingFound*> JoinedChains(std::vector<std::vector<HeadingFound*>> chains) {
    std::sort(chains.begin(), chains.end(),
              [](const auto& a, const auto& b) { return a.front()->offset < b.front()->offset; });
    const size_t n = chains.size();
    std::vector<size_t> total(n), from(n, SIZE_MAX);
    size_t best = SIZE_MAX;
    for (size_t k = 0; k < n; ++k) {
      total[k] = chains[k].size();
      const HeadingFound& first = *chains[k].front();
      for (size_t j = k > kSeriesLookBack ? k - kSeriesLookBack : 0; j < k; ++j) {
        const HeadingFound& last = *chains[j].back();
        const bool goes_on = last.offset < first.offset && (first.shape.number <= kFirstNumber ||
                                                            first.shape.number > last.shape.number);
        if (goes_on && total[j] + chains[k].size() > total[k]) {
          total[k] = total[j] + chains[k].size(), from[k] = j;
        }
      }
      if (best == SIZE_MAX || total[k] > total[best]) best = k;
    }
    std::vector<HeadingFound*> series;
    for (size_t k = best; k != SIZE_MAX; k = from[k]) {
      series.insert(series.begin(), chains[k].begin(), chains[k].end());
    }
    return series;
  }

  // A collection's stories: short names alone on their lines, in a book without numbers.
  void TitledStories() {
    if (!On(ChoiceRule::kTitledStories) || numbered_ >= kShortestSeries) return;
    std::vector<HeadingFound*> names;
    std::unordered_map<uint64_t, int> seen;  // every short name, alone or not
    for (HeadingFound& f : found_) {
      if (f.shape.kind != HeadingKind::kTitled) continue;
      ++seen[TitleKey(f.title)];
      if (!f.alone || (f.text_line == 0 && On(ChoiceRule::kBookNameLine))) continue;
      // A download that writes a name twice, on lines in a row, means one story.
      if (!RepeatsTheLineBefore(names, f)) names.push_back(&f);
    }
    if (On(ChoiceRule::kLabelName)) {
      // 注释, 【赏析】: a label that stands in every story is no story's name.
      const int share = static_cast<int>(names.size()) / kLabelShare;
      std::erase_if(names, [&](const HeadingFound* f) {
        const int times = seen[TitleKey(f->title)];
        return times >= kLabelRepeats && times >= share;
      });
    }
    if (On(ChoiceRule::kStoriesNeedText)) {
      std::vector<HeadingFound*> spaced;
      for (size_t i = 0; i < names.size(); ++i) {
        const bool after =
            i + 1 < names.size() && names[i + 1]->text_line == names[i]->text_line + 1;
        const bool before = i > 0 && names[i - 1]->text_line + 1 == names[i]->text_line;
        if (!after && !before) spaced.push_back(names[i]);
      }
      names = std::move(spaced);
    }
    if (On(ChoiceRule::kStoriesAtTheirMargin)) KeepMajorityMargin(names);
    if (static_cast<int>(names.size()) >= kFewestStories) {
      kept_.insert(kept_.end(), names.begin(), names.end());
    }
  }

  // Headings of one unit on lines in a row, a timetable or a table of contents, go; a
  // volume's heading straight above its first chapter's is no list.
  void DropLists() {
    if (!On(ChoiceRule::kListRun)) return;
    std::vector<bool> dropped(kept_.size(), false);
    for (size_t start = 0; start < kept_.size();) {
      size_t end = start + 1;
      while (end < kept_.size() && kept_[end]->text_line == kept_[end - 1]->text_line + 1) ++end;
      // A table of contents that no later heading repeats ends where the book's first
      // heading starts the count again.
      if (end - start > 1 && kept_[end - 1]->shape.number >= 0 &&
          kept_[end - 1]->shape.number < kept_[end - 2]->shape.number) {
        --end;
      }
      if (MostOfAUnit(start, end) >= kListRunLength)
        std::fill(dropped.begin() + start, dropped.begin() + end, true);
      start = end;
    }
    Erase(dropped);
  }

  // A table of contents at the front: headings on lines one after another, each of which
  // comes again later in the book. Only the titles of such runs are looked up again.
  void DropTableOfContents() {
    const size_t n = kept_.size();
    std::vector<bool> in_run(n, false);
    std::unordered_map<uint64_t, size_t> last_seen;  // by the title without its spaces
    // A volume's heading straight above its first chapter's is no table: a table lists
    // at least two headings of one unit.
    for (size_t start = 0; start < n;) {
      size_t end = start + 1;
      while (end < n && kept_[end]->text_line == kept_[end - 1]->text_line + 1) ++end;
      if (RepeatsAUnit(start, end)) {
        for (size_t i = start; i < end; ++i) {
          in_run[i] = true;
          last_seen.emplace(TitleKey(kept_[i]->title), 0);
        }
      }
      start = end;
    }
    for (size_t i = 0; i < n && !last_seen.empty(); ++i) {
      if (auto it = last_seen.find(TitleKey(kept_[i]->title)); it != last_seen.end()) {
        it->second = i;
      }
    }
    std::vector<bool> dropped(n, false);
    for (size_t i = 0; i < n; ++i) {
      if (!in_run[i]) continue;
      const uint64_t key = TitleKey(kept_[i]->title);
      const bool repeated = On(ChoiceRule::kRepeatedLine) && i > 0 &&
                            kept_[i - 1]->text_line + 1 == kept_[i]->text_line &&
                            TitleKey(kept_[i - 1]->title) == key;
      dropped[i] = (On(ChoiceRule::kTableOfContents) && last_seen[key] > i + 1) || repeated;
    }
    Erase(dropped);
  }

  // How often the unit used most among kept_[start, end) occurs there.
  int MostOfAUnit(size_t start, size_t end) const {
    if (end - start < 2) return static_cast<int>(end - start);  // most runs: one heading
    std::map<std::pair<HeadingKind, char32_t>, int> units;
    int most = 0;
    for (size_t i = start; i < end; ++i) {
      most = std::max(most, ++units[{kept_[i]->shape.kind, kept_[i]->shape.unit}]);
    }
    return most;
  }
  bool RepeatsAUnit(size_t start, size_t end) const { return MostOfAUnit(start, end) >= 2; }

  void Erase(const std::vector<bool>& dropped) {
    size_t out = 0;
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (!dropped[i]) kept_[out++] = kept_[i];
    }
    kept_.resize(out);
  }

  // A table of contents may space a heading otherwise than the text does: 第一章 出发 and
  // 第一章　出发 are the same heading. A hash of the title without its spaces, made without
  // a copy, as every heading of a huge book is looked up.
  static uint64_t TitleKey(std::string_view title) {
    uint64_t hash = kFnvOffset;
    for (size_t i = 0; i < title.size(); ++i) {
      if (title[i] == ' ' || title[i] == '\t') continue;
      if (title[i] == '\xE3' && title.compare(i, 3, "\u3000") == 0) {
        i += 2;
        continue;
      }
      hash = Fnv1a(title.substr(i, 1), hash);
    }
    return hash;
  }

  // The same title as the last one taken, on the very next line.
  bool RepeatsTheLineBefore(const std::vector<HeadingFound*>& taken, const HeadingFound& f) const {
    return On(ChoiceRule::kRepeatedLine) && !taken.empty() &&
           taken.back()->text_line + 1 == f.text_line &&
           TitleKey(taken.back()->title) == TitleKey(f.title);
  }

  bool IsLevelZero(const HeadingFound& f) const {
    const HeadingShape& s = f.shape;
    return (s.kind == HeadingKind::kNumbered && IsVolumeUnit(s.unit) &&
            (has_chapter_units_ || !On(ChoiceRule::kVolumeLevel))) ||
           s.kind == HeadingKind::kVolume || (s.kind == HeadingKind::kEnglish && s.unit == U'P');
  }

  std::vector<Chapter> Chapters() {
    std::vector<Chapter> chapters;
    chapters.reserve(kept_.size());
    for (HeadingFound* f : kept_) {
      chapters.push_back({f->offset, std::move(f->title), IsLevelZero(*f) ? 0 : 1});
    }
    return chapters;
  }

  std::vector<HeadingFound>& found_;
  const ChoiceRules rules_;
  std::map<char32_t, int> unit_count_;  // numbered headings with plain titles, by unit
  char32_t main_unit_ = 0;
  bool has_chapter_units_ = false;
  int clear_ = 0;  // headings set off in the main unit
  bool headings_indented_ = false;
  bool glued_style_ = false;
  int64_t last_number_ = -1;  // of the last heading kept in the main unit
  int numbered_ = 0;          // chapters kept that bear a number
  std::vector<int64_t> volume_lines_;
  std::vector<HeadingFound*> kept_;
};

}  // namespace

std::vector<Chapter> SelectChapters(std::vector<HeadingFound> found, ChoiceRules rules) {
  return Choice(found, rules).Run();
}

std::vector<Chapter> ClearChapters(std::span<const HeadingFound> found) {
  std::vector<Chapter> chapters;
  for (const HeadingFound& f : found) {
    const HeadingShape& s = f.shape;
    if (s.kind == HeadingKind::kRule ||
        (s.kind != HeadingKind::kListed && s.kind != HeadingKind::kTitled && s.separated &&
         !s.sentence && !s.closing && s.title_length <= kLongestTitle)) {
      chapters.push_back({f.offset, f.title, IsVolumeUnit(s.unit) ? 0 : 1});
    }
  }
  return chapters;
}

}  // namespace sablorin
