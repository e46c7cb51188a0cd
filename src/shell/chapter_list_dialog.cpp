#include "shell/chapter_list_dialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

namespace sablorin {
namespace {

constexpr int kPollMs = 200;
// Rows the filter looks at between two turns of the event loop: a few milliseconds.
constexpr size_t kFilterSliceRows = 20000;

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the UTF-8 title holds the UTF-8 needle, Latin letters in either case. A needle of
// whole characters never matches inside one.
bool Holds(std::string_view title, std::string_view needle) {
  return std::search(title.begin(), title.end(), needle.begin(), needle.end(),
                     [](char a, char b) { return AsciiLower(a) == b; }) != title.end();
}

}  // namespace

// The rows as a model over what the handlers keep; while filtering, the rows that match,
// found a slice at a time.
class ChapterModel : public QAbstractTableModel {
 public:
  explicit ChapterModel(QObject* parent) : QAbstractTableModel(parent) { bold_.setBold(true); }

  int rowCount(const QModelIndex& parent) const override {
    if (parent.isValid()) return 0;
    return static_cast<int>(filtering_ ? matches_.size() : Size());
  }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount(QModelIndex())) return {};
    const ChapterRow row = rows_->at(SourceRow(index.row()));
    if (role == Qt::DisplayRole) {
      if (index.column() == 1) return QStringLiteral("%1%").arg(row.percent);
      return (row.level > 0 ? QStringLiteral("　") : QString()) + Utf8(row.title);
    }
    if (role == Qt::FontRole && index.column() == 0 && row.level == 0) return bold_;
    if (role == Qt::TextAlignmentRole && index.column() == 1) {
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QStringLiteral("章节") : QStringLiteral("进度");
  }

  const std::shared_ptr<const ChapterRows>& rows() const { return rows_; }
  size_t Size() const { return rows_ ? rows_->size() : 0; }
  size_t SourceRow(int view_row) const {
    return filtering_ ? matches_[static_cast<size_t>(view_row)] : static_cast<size_t>(view_row);
  }
  // The view's row of a row of the book's list, if it is shown.
  std::optional<int> ViewRow(size_t source) const {
    if (source >= Size()) return std::nullopt;
    if (!filtering_) return static_cast<int>(source);
    const auto at = std::lower_bound(matches_.begin(), matches_.end(), source);
    if (at == matches_.end() || *at != source) return std::nullopt;
    return static_cast<int>(at - matches_.begin());
  }

  void Replace(std::shared_ptr<const ChapterRows> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    matches_.clear();
    next_ = 0;
    endResetModel();
  }

  // More rows after the same ones: inserted, nothing made again. A filter reaches them
  // in its next slices.
  void Grow(std::shared_ptr<const ChapterRows> rows) {
    const size_t before = Size();
    if (filtering_ || rows->size() == before) {
      rows_ = std::move(rows);
      return;
    }
    beginInsertRows(QModelIndex(), static_cast<int>(before), static_cast<int>(rows->size() - 1));
    rows_ = std::move(rows);
    endInsertRows();
  }

  void SetFilter(const QString& text) {
    beginResetModel();
    const QByteArray utf8 = text.toUtf8();
    needle_.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
    std::transform(needle_.begin(), needle_.end(), needle_.begin(), AsciiLower);
    filtering_ = !needle_.empty();
    matches_.clear();
    next_ = 0;
    endResetModel();
  }

  bool filtering() const { return filtering_; }
  bool FilterDone() const { return !filtering_ || next_ >= Size(); }

  // Looks at the next slice of rows; the matches among them are inserted at the end.
  void FilterSlice() {
    if (FilterDone()) return;
    const size_t end = std::min(Size(), next_ + kFilterSliceRows);
    std::vector<size_t> found;
    for (size_t i = next_; i < end; ++i) {
      if (Holds(rows_->at(i).title, needle_)) found.push_back(i);
    }
    next_ = end;
    if (found.empty()) return;
    const int first = static_cast<int>(matches_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(found.size()) - 1);
    matches_.insert(matches_.end(), found.begin(), found.end());
    endInsertRows();
  }

 private:
  std::shared_ptr<const ChapterRows> rows_;
  bool filtering_ = false;
  std::string needle_;           // UTF-8, Latin letters in lower case
  std::vector<size_t> matches_;  // rows of the book's list, rising
  size_t next_ = 0;              // the first row the filter has not looked at
  QFont bold_;
};

ChapterListDialog::ChapterListDialog(std::function<ChapterListState()> poll,
                                     std::function<void(size_t)> not_chapter, QWidget* parent)
    : QDialog(parent),
      poll_(std::move(poll)),
      not_chapter_(std::move(not_chapter)),
      filter_(new QLineEdit(this)),
      list_(new QTreeView(this)),
      model_(new ChapterModel(this)),
      progress_(new QProgressBar(this)),
      timer_(new QTimer(this)),
      slices_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("目录"));
  resize(520, 560);
  filter_->setObjectName(QStringLiteral("filter"));
  filter_->setPlaceholderText(QStringLiteral("输入文字筛选章节"));
  filter_->setClearButtonEnabled(true);
  list_->setObjectName(QStringLiteral("chapters"));
  list_->setModel(model_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);  // no row is measured but those on the screen
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  list_->header()->resizeSection(1, fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 16);
  progress_->setObjectName(QStringLiteral("scan"));
  progress_->setFormat(QStringLiteral("正在查找章节 %p%"));

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* jump = buttons->addButton(QStringLiteral("跳转"), QDialogButtonBox::AcceptRole);
  jump->setObjectName(QStringLiteral("jump"));
  QPushButton* drop = buttons->addButton(QStringLiteral("不是章节"), QDialogButtonBox::ActionRole);
  drop->setObjectName(QStringLiteral("notChapter"));
  buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
  connect(jump, &QPushButton::clicked, this, &ChapterListDialog::JumpToCurrent);
  connect(drop, &QPushButton::clicked, this, &ChapterListDialog::DropCurrent);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QTreeView::activated, this, &ChapterListDialog::JumpToCurrent);
  connect(filter_, &QLineEdit::textChanged, this, &ChapterListDialog::FilterChanged);
  connect(filter_, &QLineEdit::returnPressed, this, &ChapterListDialog::JumpToCurrent);
  connect(timer_, &QTimer::timeout, this, [this] { Refresh(false); });
  slices_->setInterval(0);
  connect(slices_, &QTimer::timeout, this, &ChapterListDialog::FilterSlice);

  // Up and Down move through the list while the filter keeps the keyboard.
  filter_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(filter_);
  layout->addWidget(list_);
  layout->addWidget(progress_);
  layout->addWidget(buttons);
  Refresh(true);
  filter_->setFocus();
}

ChapterListDialog::~ChapterListDialog() = default;

void ChapterListDialog::Refresh(bool select_current) {
  const ChapterListState state = poll_();
  progress_->setVisible(!state.finished);
  progress_->setValue(state.scanned);
  if (state.finished) {
    timer_->stop();
  } else if (!timer_->isActive()) {
    timer_->start(kPollMs);
  }
  if (!state.rows || state.rows == model_->rows()) return;
  if (state.grown && model_->rows()) {
    model_->Grow(state.rows);
  } else {
    // The scan's final choice or a dropped row: made again, the same row kept selected.
    const QModelIndex before = list_->currentIndex();
    const size_t kept = before.isValid() ? model_->SourceRow(before.row()) : 0;
    model_->Replace(state.rows);
    SelectRow(select_current || !before.isValid() ? static_cast<size_t>(std::max(state.current, 0))
                                                  : kept);
  }
  if (!model_->FilterDone()) slices_->start();
}

void ChapterListDialog::SelectRow(size_t row) {
  const std::optional<int> shown = model_->ViewRow(row);
  if (!shown) return;
  const QModelIndex index = model_->index(*shown, 0);
  list_->setCurrentIndex(index);
  list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void ChapterListDialog::FilterChanged() {
  const QModelIndex before = list_->currentIndex();
  const size_t kept = before.isValid() ? model_->SourceRow(before.row()) : SIZE_MAX;
  model_->SetFilter(filter_->text().trimmed());
  if (!model_->filtering()) {
    SelectRow(kept);
    slices_->stop();
    return;
  }
  slices_->start();
  FilterSlice();
}

void ChapterListDialog::FilterSlice() {
  model_->FilterSlice();
  if (!list_->currentIndex().isValid() && model_->rowCount(QModelIndex()) > 0) {
    list_->setCurrentIndex(model_->index(0, 0));
  }
  if (model_->FilterDone()) slices_->stop();
}

void ChapterListDialog::JumpToCurrent() {
  const QModelIndex index = list_->currentIndex();
  if (!index.isValid()) return;
  chosen_row_ = model_->SourceRow(index.row());
  accept();
}

void ChapterListDialog::DropCurrent() {
  const QModelIndex index = list_->currentIndex();
  if (!index.isValid()) return;
  not_chapter_(model_->SourceRow(index.row()));
  Refresh(false);
}

ChapterRuleDialog::ChapterRuleDialog(const std::string& suggested, QWidget* parent)
    : QDialog(parent), rule_(new QLineEdit(Utf8(suggested), this)) {
  setWindowTitle(QStringLiteral("按此格式查找章节"));
  rule_->setObjectName(QStringLiteral("rule"));
  rule_->setClearButtonEnabled(true);
  rule_->setMinimumWidth(420);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral(
          "与这一行格式相同的行都作为章节。\n高级：可改写下面的正则表达式；清空则不用规则。"),
      this));
  layout->addWidget(rule_);
  layout->addWidget(buttons);
}

std::string ChapterRuleDialog::rule() const { return rule_->text().trimmed().toStdString(); }

bool ChapterListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == filter_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
        key == Qt::Key_PageDown) {
      QApplication::sendEvent(list_, event);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace sablorin
