#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <span>
#include <string>

#include "app/start_up.h"
#include "appearance/title_cycle.h"
#include "handlers/page_navigation.h"
#include "reader/book_file.h"
#include "reader/settings.h"
#include "shell/control_style.h"
#include "shell/main_window.h"
#include "shell/open_dialog.h"
#include "shell/shown_text.h"
#include "shell/slider.h"
#include "shell/status_bar.h"
#include "shell/text_view.h"
#include "toolkit/toolkit.h"

namespace sablorin::testing {

/** The state of a freshly started process: no book, globals at 0. */
inline void ResetProcessState() {
  if (BookHandle != 0) CloseBook(BookHandle);
  BookHandle = LinesRead = TitleColourStep = 0;
  LastPosition = 0;
  BookPath.clear();
  // The flat style is the application's: a new run starts without it.
  if (auto* style = dynamic_cast<ControlStyle*>(QApplication::style())) style->SetFlatStyle(0);
}

/** Starts the program's window as a new run in `directory` would, and waits until shown. */
inline MainWindow* StartWindow(const std::string& directory,
                               std::span<const EventBinding> bindings = ProgramEventBindings()) {
  ResetProcessState();
  SetProgramDirectoryForTesting(directory);
  CreateMainWindow(bindings);
  MainWindow* window = TheMainWindow();
  if (window && !QTest::qWaitForWindowExposed(window)) return nullptr;
  QApplication::setActiveWindow(window);
  return window;
}

/** Closes the window and lets it be deleted, as at the end of a run. */
inline void CloseWindow() {
  if (MainWindow* window = TheMainWindow()) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

/** Runs `answer` on the next modal dialog of type T as soon as it is up. */
template <typename T>
void AnswerNextDialog(std::function<void(T*)> answer) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [answer, poll] {
    if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      answer(dialog);
      *poll = nullptr;  // break the cycle
    } else {
      QTimer::singleShot(10, *poll);
    }
  };
  QTimer::singleShot(0, *poll);
}

/** Browses to the folder of `path`, types its name into the name box and confirms. */
inline void TypeIntoFileDialog(OpenDialog* dialog, const std::string& path) {
  const size_t slash = path.rfind('/');
  dialog->SetFolder(slash == 0 ? "/" : path.substr(0, slash));
  auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
  box->setFocus();
  box->selectAll();
  const QString name = QString::fromStdString(path.substr(slash + 1));
  bool ascii = true;
  for (QChar c : name) ascii = ascii && c.unicode() < 0x80;
  if (ascii) {
    QTest::keyClicks(box, name);
  } else {
    box->setText(name);  // keyClicks types ASCII only
  }
  auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
  QTest::mouseClick(buttons->findChild<QPushButton*>("open"), Qt::LeftButton);
}

/** Picks the entry shown as `shown` in the dialog's list, as a user clicks it, and opens it. */
inline void PickInFileDialog(OpenDialog* dialog, const QString& shown) {
  auto* list = dialog->findChild<QListWidget*>("files");
  const QList<QListWidgetItem*> items = list->findItems(shown, Qt::MatchExactly);
  if (items.isEmpty()) return dialog->reject();
  list->setCurrentItem(items.first());
  QTest::mouseClick(dialog->findChild<QPushButton*>("open"), Qt::LeftButton);
}

/** The next file dialog gets `path` typed in and confirmed. */
inline void ChooseInNextDialog(const QString& path) {
  const std::string bytes = path.toStdString();
  AnswerNextDialog<OpenDialog>([bytes](OpenDialog* d) { TypeIntoFileDialog(d, bytes); });
}

inline void CancelNextDialog() {
  AnswerNextDialog<OpenDialog>([](OpenDialog* d) { d->reject(); });
}

inline QString ViewText() {
  TheMainWindow()->text_view()->FlushAppends();
  return TheMainWindow()->text_view()->toPlainText();
}

inline QString Panel(int panel) { return TheMainWindow()->status_bar()->PanelText(panel); }

inline QWidget* ControlWidget(Control control) { return TheMainWindow()->widget(control); }

inline void Click(Control control) { QTest::mouseClick(ControlWidget(control), Qt::LeftButton); }

inline QString Utf8(const char* text) { return QString::fromUtf8(text); }

/** Drags the slider's thumb with the mouse, a pixel at a time, to the position `to`. */
inline void DragSlider(Control control, int to) {
  Slider* slider = TheMainWindow()->slider(control);
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = Qt::Horizontal;
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = slider->value();
  const QStyle* style = slider->style();
  const QRect handle =
      style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
  const QRect groove =
      style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
  const int target = groove.x() + handle.width() / 2 +
                     QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), to,
                                                     groove.width() - handle.width());
  const QPoint start = handle.center();
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
  const int step = target > start.x() ? 1 : -1;
  for (int x = start.x(); x != target;) {
    x += step;
    const QPoint at(x, start.y());
    QMouseEvent move(QEvent::MouseMove, at, slider->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
  }
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(target, start.y()));
}

}  // namespace sablorin::testing
