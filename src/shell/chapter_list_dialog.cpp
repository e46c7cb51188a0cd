#include "shell/chapter_list_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sablorin {
namespace {

constexpr int kRowRole = Qt::UserRole;
constexpr int kPollMs = 200;

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ChapterListDialog::ChapterListDialog(std::function<ChapterListState()> poll,
                                     std::function<void(size_t)> not_chapter, QWidget* parent)
    : QDialog(parent),
      poll_(std::move(poll)),
      not_chapter_(std::move(not_chapter)),
      filter_(new QLineEdit(this)),
      list_(new QTreeWidget(this)),
      progress_(new QProgressBar(this)),
      timer_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("目录"));
  resize(520, 560);
  filter_->setObjectName(QStringLiteral("filter"));
  filter_->setPlaceholderText(QStringLiteral("输入文字筛选章节"));
  filter_->setClearButtonEnabled(true);
  list_->setObjectName(QStringLiteral("chapters"));
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("章节"), QStringLiteral("进度")});
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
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
  connect(list_, &QTreeWidget::itemActivated, this, &ChapterListDialog::JumpToCurrent);
  connect(filter_, &QLineEdit::textChanged, this, &ChapterListDialog::ApplyFilter);
  connect(filter_, &QLineEdit::returnPressed, this, &ChapterListDialog::JumpToCurrent);
  connect(timer_, &QTimer::timeout, this, [this] { Refresh(false); });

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

void ChapterListDialog::Refresh(bool select_current) {
  const ChapterListState state = poll_();
  progress_->setVisible(!state.finished);
  progress_->setValue(state.scanned);
  if (state.finished) {
    timer_->stop();
  } else if (!timer_->isActive()) {
    timer_->start(kPollMs);
  }
  // The list is made again when it changed: more rows, the scan's final choice, a drop.
  const bool changed =
      select_current || state.rows.size() != shown_rows_ || state.finished != shown_finished_;
  shown_finished_ = state.finished;
  if (!changed) return;
  const QTreeWidgetItem* before = list_->currentItem();
  const qulonglong kept = before ? before->data(0, kRowRole).toULongLong() : 0;
  list_->clear();
  QList<QTreeWidgetItem*> items;
  for (size_t i = 0; i < state.rows.size(); ++i) {
    const ChapterRow& row = state.rows[i];
    auto* item = new QTreeWidgetItem;
    item->setText(0, (row.level > 0 ? QStringLiteral("　") : QString()) + Utf8(row.title));
    item->setText(1, QStringLiteral("%1%").arg(row.percent));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, kRowRole, QVariant::fromValue<qulonglong>(i));
    if (row.level == 0) {
      QFont bold = item->font(0);
      bold.setBold(true);
      item->setFont(0, bold);
    }
    items.append(item);
  }
  list_->addTopLevelItems(items);
  shown_rows_ = state.rows.size();
  const qulonglong current =
      select_current || !before ? static_cast<qulonglong>(std::max(state.current, 0)) : kept;
  if (current < static_cast<qulonglong>(items.size())) {
    list_->setCurrentItem(items[static_cast<qsizetype>(current)]);
    list_->scrollToItem(items[static_cast<qsizetype>(current)],
                        QAbstractItemView::PositionAtCenter);
  }
  ApplyFilter();
}

void ChapterListDialog::ApplyFilter() {
  const QString text = filter_->text().trimmed();
  QTreeWidgetItem* first_shown = nullptr;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    const bool shown = text.isEmpty() || item->text(0).contains(text, Qt::CaseInsensitive);
    item->setHidden(!shown);
    if (shown && !first_shown) first_shown = item;
  }
  if (!list_->currentItem() || list_->currentItem()->isHidden()) list_->setCurrentItem(first_shown);
}

void ChapterListDialog::JumpToCurrent() {
  const QTreeWidgetItem* item = list_->currentItem();
  if (!item || item->isHidden()) return;
  chosen_row_ = item->data(0, kRowRole).toULongLong();
  accept();
}

void ChapterListDialog::DropCurrent() {
  const QTreeWidgetItem* item = list_->currentItem();
  if (!item || item->isHidden()) return;
  not_chapter_(item->data(0, kRowRole).toULongLong());
  shown_rows_ = SIZE_MAX;  // made again, without the row
  Refresh(false);
}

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
