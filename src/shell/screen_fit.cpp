#include "shell/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include "shell/main_window.h"
#include "toolkit/window_rules.h"

namespace sablorin {
namespace {

// Sees each window of the program shown; the main window places itself.
class ScreenFit : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || widget == TheMainWindow() || widget->windowType() == Qt::Popup ||
        widget->windowType() == Qt::ToolTip) {
      return false;
    }
    // The window sizes itself as it is shown (a message box does); it is fitted after that,
    // before it reaches the screen.
    watched->event(event);
    FitToScreen(widget);
    return true;
  }
};

}  // namespace

void KeepDialogsOnScreen() { qApp->installEventFilter(new ScreenFit(qApp)); }

void FitToScreen(QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize frame = window->frameGeometry().size() - window->size();
  const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
  if (window->width() > room.width() || window->height() > room.height()) {
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->setMaximumSize(window->maximumSize().boundedTo(room));
    window->resize(window->size().boundedTo(room));
  }
  const QRect outer(window->frameGeometry().topLeft(), window->size() + frame);
  const ControlRect fitted = FitToArea({outer.x(), outer.y(), outer.width(), outer.height()},
                                       {area.x(), area.y(), area.width(), area.height()});
  if (fitted.left != outer.x() || fitted.top != outer.y()) window->move(fitted.left, fitted.top);
}

}  // namespace sablorin
