#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/toolkit.h"

class QLineEdit;
class QProgressBar;
class QTimer;
class QTreeView;

namespace sablorin {

class ChapterModel;

// 目录: the book's chapters with the one on display selected. Typing filters the list,
// a slice of rows at a time, Enter jumps; while the scan runs the list grows and a bar
// shows how far it got. The rows are read where the handlers keep them: no widget per row.
class ChapterListDialog : public QDialog {
 public:
  ChapterListDialog(std::function<ChapterListState()> poll, std::function<void(size_t)> not_chapter,
                    QWidget* parent);
  ~ChapterListDialog() override;

  std::optional<size_t> chosen_row() const { return chosen_row_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refresh(bool select_current);
  void FilterChanged();
  void FilterSlice();
  void SelectRow(size_t row);
  void JumpToCurrent();
  void DropCurrent();

  std::function<ChapterListState()> poll_;
  std::function<void(size_t)> not_chapter_;
  QLineEdit* filter_;
  QTreeView* list_;
  ChapterModel* model_;
  QProgressBar* progress_;
  QTimer* timer_;
  QTimer* slices_;
  std::optional<size_t> chosen_row_;
};

// 按此格式查找章节: the rule made from the marked line, as a regular expression the reader
// may take, change or clear.
class ChapterRuleDialog : public QDialog {
 public:
  ChapterRuleDialog(const std::string& suggested, QWidget* parent);
  std::string rule() const;

 private:
  QLineEdit* rule_;
};

}  // namespace sablorin
