#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "toolkit/toolkit.h"

class QTreeWidget;

namespace sablorin {

// 书架: the books read, most recent first, with how far the reader is in each and when
// it was last read. The reader opens one, or removes entries from the shelf.
class BookshelfDialog : public QDialog {
 public:
  BookshelfDialog(const std::vector<ShelfRow>& rows, std::function<bool(size_t)> remove,
                  QWidget* parent);

  /** The row the reader opened, once the dialog was accepted. */
  std::optional<size_t> chosen_row() const { return chosen_row_; }

 private:
  void OpenCurrent();
  void RemoveCurrent();

  QTreeWidget* list_;
  std::function<bool(size_t)> remove_;
  std::optional<size_t> chosen_row_;
};

}  // namespace sablorin
