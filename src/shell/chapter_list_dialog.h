#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "toolkit/toolkit.h"

class QLineEdit;
class QProgressBar;
class QTimer;
class QTreeWidget;

namespace sablorin {

// 目录: the book's chapters with the one on display selected. Typing filters the list,
// Enter jumps; while the scan runs the list grows and a bar shows how far it got.
class ChapterListDialog : public QDialog {
 public:
  ChapterListDialog(std::function<ChapterListState()> poll, std::function<void(size_t)> not_chapter,
                    QWidget* parent);

  std::optional<size_t> chosen_row() const { return chosen_row_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refresh(bool select_current);
  void ApplyFilter();
  void JumpToCurrent();
  void DropCurrent();

  std::function<ChapterListState()> poll_;
  std::function<void(size_t)> not_chapter_;
  QLineEdit* filter_;
  QTreeWidget* list_;
  QProgressBar* progress_;
  QTimer* timer_;
  size_t shown_rows_ = 0;
  bool shown_finished_ = false;
  std::optional<size_t> chosen_row_;
};

}  // namespace sablorin
