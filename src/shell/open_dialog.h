#pragma once

#include <QDialog>
#include <QStringList>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace sablorin {

// The file-open dialog over the file system's own names: a name that is not UTF-8 (GBK,
// as Windows archives unpack on Linux) is listed, shown decoded, and chosen with its exact
// bytes, which Qt's own dialog cannot do. A typed name of a missing file is returned too,
// with the default extension when it has none.
class OpenDialog : public QDialog {
 public:
  OpenDialog(const QStringList& name_filters, const std::string& default_extension,
             QWidget* parent);

  /** Opens in the folder of `path` with its name filled in; "" starts in the home folder. */
  void Offer(const std::string& path);
  /** Shows `folder` (bytes). */
  void SetFolder(const std::string& folder);
  const std::string& folder() const { return folder_; }

  /** The path confirmed, as bytes. */
  const std::string& chosen_path() const { return chosen_path_; }
  QStringList name_filters() const;

 private:
  void Confirm();
  void ItemActivated(QListWidgetItem* item);
  void ItemSelected(QListWidgetItem* item);
  void GoUp();

  std::string folder_;
  std::string default_extension_;
  std::string chosen_path_;
  QString selected_shown_;    // the decoded name of the entry selected in the list
  std::string selected_raw_;  // and its bytes
  QLineEdit* folder_line_;
  QListWidget* list_;
  QLineEdit* name_edit_;
  QComboBox* filters_;
};

}  // namespace sablorin
