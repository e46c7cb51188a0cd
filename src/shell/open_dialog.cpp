/*
 * Lists a folder's entries by their raw name bytes, shows each one decoded, and returns the chosen
 * path as bytes. SetFolder rebuilds the list from the file system and the current filter, storing
 * each entry's bytes and folder flag in item data roles. Selecting a file copies its decoded name
 * into the name box and remembers its bytes; activating an entry opens a folder or accepts a file.
 * Confirm resolves the name box against folder_. The constructor lists no folder, so Offer or
 * SetFolder must run before the dialog is shown.
 */
#include "shell/open_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "reader/os_file.h"
#include "reader/paths.h"
#include "shell/shown_text.h"

namespace sablorin {
namespace {

// Item data roles holding the entry's exact name bytes and whether it is a folder; Offer,
// ItemSelected and ItemActivated read them back.
constexpr int kNameRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

// Joins with a single slash, so the root does not give "//name": Join("/", "a.txt") is "/a.txt"
// and Join("/home", "a.txt") is "/home/a.txt".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// A typed "~" or "~/..." starts in the home folder, as in a shell.
std::string WithHomeExpanded(const std::string& typed) {
  // rfind at position 0 only tests for a "~/" prefix, so "~user" is left as typed; with home
  // "/home/u", "~/b.txt" becomes "/home/u/b.txt", and with no known home the tilde stays literal.
  if (typed != "~" && typed.rfind("~/", 0) != 0) return typed;
  const std::string home = os::HomeFolder();
  return home.empty() ? typed : home + typed.substr(1);
}

// The patterns of a filter, "Books (*.txt *.text)" or a bare "*.txt", as the names match
// them on Windows: case does not count.
std::vector<QRegularExpression> PatternsOf(const QString& filter) {
  // "Books (*.txt *.text)" yields "*.txt *.text"; without brackets the whole filter is the list,
  // split on spaces or semicolons. An empty filter gives no patterns, which SetFolder takes to
  // mean every file is shown.
  static const QRegularExpression in_brackets(QStringLiteral("\\(([^)]*)\\)"));
  const QRegularExpressionMatch bracketed = in_brackets.match(filter);
  const QString patterns = bracketed.hasMatch() ? bracketed.captured(1) : filter;
  std::vector<QRegularExpression> made;
  for (const QString& pattern :
       patterns.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
    made.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern),
                      QRegularExpression::CaseInsensitiveOption);
  }
  return made;
}

}  // namespace

OpenDialog::OpenDialog(const QStringList& name_filters, const std::string& default_extension,
                       QWidget* parent)
    : QDialog(parent),
      default_extension_(default_extension),
      folder_line_(new QLineEdit(this)),
      list_(new QListWidget(this)),
      name_edit_(new QLineEdit(this)),
      filters_(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("打开"));
  resize(640, 440);
  folder_line_->setReadOnly(true);
  folder_line_->setObjectName(QStringLiteral("folder"));
  auto* up = new QPushButton(QStringLiteral("上一级"), this);
  up->setObjectName(QStringLiteral("up"));
  // Keeps the up button from becoming the default button, so Return goes to the dialog's Open
  // button and from there to Confirm.
  up->setAutoDefault(false);
  list_->setObjectName(QStringLiteral("files"));
  name_edit_->setObjectName(QStringLiteral("fileNameEdit"));
  filters_->addItems(name_filters);

  auto* buttons = new QDialogButtonBox(this);
  buttons->setObjectName(QStringLiteral("buttonBox"));
  buttons->addButton(QStringLiteral("打开"), QDialogButtonBox::AcceptRole)
      ->setObjectName(QStringLiteral("open"));
  buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("查找范围："), this));
  top->addWidget(folder_line_, 1);
  top->addWidget(up);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("文件名："), name_edit_);
  form->addRow(QStringLiteral("文件类型："), filters_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(form);
  layout->addWidget(buttons);

  connect(up, &QPushButton::clicked, this, &OpenDialog::GoUp);
  connect(list_, &QListWidget::itemActivated, this, &OpenDialog::ItemActivated);
  // Only the new current item matters; the previous one is dropped.
  connect(list_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { ItemSelected(item); });
  connect(buttons, &QDialogButtonBox::accepted, this, &OpenDialog::Confirm);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A different filter relists the same folder with the new patterns.
  connect(filters_, &QComboBox::currentIndexChanged, this, [this] { SetFolder(folder_); });
  name_edit_->setFocus();
}

QStringList OpenDialog::name_filters() const {
  QStringList filters;
  for (int i = 0; i < filters_->count(); ++i) filters << filters_->itemText(i);
  return filters;
}

void OpenDialog::Offer(const std::string& path) {
  // An empty path, a bare name with no slash, or a path whose folder does not exist starts in the
  // home folder, or in "/" when there is none.
  if (path.empty() || path.find('/') == std::string::npos || !os::IsFolder(FolderOf(path))) {
    SetFolder(os::HomeFolder().empty() ? "/" : os::HomeFolder());
    return;
  }
  SetFolder(FolderOf(path));
  const std::string name = NameOf(path);
  // Matches on the stored bytes rather than the shown text, which is only a decoding of them.
  // Selecting the row fills the name box through ItemSelected; a name that is not listed (missing,
  // hidden or filtered out) is only typed into the box.
  for (int i = 0; i < list_->count(); ++i) {
    if (list_->item(i)->data(kNameRole).toByteArray().toStdString() == name) {
      list_->setCurrentRow(i);
      return;
    }
  }
  name_edit_->setText(DecodeShownText(name));
}

void OpenDialog::SetFolder(const std::string& folder) {
  // A relative folder resolves against the process's current directory; folder_ keeps bytes, and
  // the line shows them decoded part by part.
  folder_ = AbsolutePath(folder, os::CurrentDirectory());
  folder_line_->setText(DecodePath(folder_));
  list_->clear();
  std::vector<os::FolderEntry> entries = os::ListFolder(folder_);
  // Drops names starting with '.', including "." and "..", which GoUp replaces, and entries that
  // are neither a folder nor a file.
  std::erase_if(entries, [](const os::FolderEntry& entry) {
    return entry.name.front() == '.' || !(entry.folder || entry.file);
  });
  // Folders, and the files the filter names; folders first, each group in the order of the
  // names shown.
  const std::vector<QRegularExpression> patterns = PatternsOf(filters_->currentText());
  std::vector<std::pair<QString, os::FolderEntry>> shown;
  for (os::FolderEntry& entry : entries) {
    QString text = DecodeShownText(entry.name);
    // A folder is kept whatever the filter; a file is kept when any pattern matches its decoded
    // name, or when there are no patterns.
    const bool named = patterns.empty() || std::any_of(patterns.begin(), patterns.end(),
                                                       [&](const QRegularExpression& pattern) {
                                                         return pattern.match(text).hasMatch();
                                                       });
    if (entry.folder || named) shown.emplace_back(std::move(text), std::move(entry));
  }
  // Folders come before files, and each group is ordered by locale-aware comparison of the decoded
  // names.
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
    if (a.second.folder != b.second.folder) return a.second.folder;
    return QString::localeAwareCompare(a.first, b.first) < 0;
  });
  const QIcon folder_icon = style()->standardIcon(QStyle::SP_DirIcon);
  const QIcon file_icon = style()->standardIcon(QStyle::SP_FileIcon);
  for (const auto& [text, entry] : shown) {
    auto* item = new QListWidgetItem(entry.folder ? folder_icon : file_icon, text, list_);
    item->setData(kNameRole, QByteArray::fromStdString(entry.name));
    item->setData(kFolderRole, entry.folder);
  }
  // A new listing forgets the selection, so Confirm treats the name box as typed until a file is
  // selected again.
  selected_shown_.clear();
  selected_raw_.clear();
}

void OpenDialog::ItemSelected(QListWidgetItem* item) {
  // A folder, or a null item from a cleared list, leaves the name box and the remembered selection
  // as they are.
  if (!item || item->data(kFolderRole).toBool()) return;
  selected_raw_ = item->data(kNameRole).toByteArray().toStdString();
  selected_shown_ = item->text();
  name_edit_->setText(selected_shown_);
}

// Activation uses the stored bytes and bypasses the name box: it opens a folder, or accepts a file
// at once.
void OpenDialog::ItemActivated(QListWidgetItem* item) {
  const std::string name = item->data(kNameRole).toByteArray().toStdString();
  if (item->data(kFolderRole).toBool()) {
    SetFolder(Join(folder_, name));
  } else {
    chosen_path_ = Join(folder_, name);
    accept();
  }
}

void OpenDialog::GoUp() { SetFolder(FolderOf(folder_)); }

void OpenDialog::Confirm() {
  const QString typed = name_edit_->text();
  if (typed.isEmpty()) return;
  // The name of the entry selected keeps its bytes; a typed name is the locale's bytes, and
  // may hold "~", "..", or a path of its own.
  const bool picked = typed == selected_shown_ && !selected_raw_.empty();
  // The remembered bytes are used only while the box shows exactly the selected entry's decoded
  // name. Any edit makes the name count as typed: it is encoded with Qt's file-name encoding,
  // tilde-expanded and resolved against folder_.
  std::string path =
      picked ? Join(folder_, selected_raw_)
             : AbsolutePath(WithHomeExpanded(QFile::encodeName(typed).toStdString()), folder_);
  // A name that leads to a folder, such as ".." or a subfolder name, opens that folder and empties
  // the box instead of accepting.
  if (os::IsFolder(path)) {
    SetFolder(path);
    name_edit_->clear();
    return;
  }
  // A typed name of no file without an extension gets the default one.
  if (!picked && !default_extension_.empty() && NameOf(path).find('.') == std::string::npos &&
      !os::StampOf(path)) {
    // For example, "notes" typed in /books with default "txt" becomes /books/notes.txt;
    // "notes.md", or an entry picked from the list, stays as it is.
    path += "." + default_extension_;
  }
  // The path is accepted even when no file exists there.
  chosen_path_ = path;
  accept();
}

}  // namespace sablorin
