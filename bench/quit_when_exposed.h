#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>

namespace sablorin::bench {

// Ends the event loop when a window is first exposed: the moment a user sees it. Installed
// on the application, it sees the events of every window.
class QuitWhenExposed : public QObject {
 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Expose && qobject_cast<QWindow*>(target)) {
      QCoreApplication::exit(0);
    }
    return false;
  }
};

}  // namespace sablorin::bench
