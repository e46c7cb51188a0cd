#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace sablorin::bench {

// Ends the event loop when the window it watches is first exposed: the moment a user
// sees the window.
class QuitWhenExposed : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Expose) QCoreApplication::exit(0);
    return false;
  }
};

}  // namespace sablorin::bench
