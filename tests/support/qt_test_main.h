#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QRect>
#include <QString>
#include <QTest>
#include <functional>
#include <ostream>

#include "shell/main_window.h"

// Readable failure messages for the Qt values the window tests compare.
inline void PrintTo(const QString& s, std::ostream* out) { *out << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QSize& s, std::ostream* out) { *out << s.width() << "x" << s.height(); }
inline void PrintTo(const QPoint& p, std::ostream* out) { *out << p.x() << "," << p.y(); }
inline void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline void PrintTo(const QColor& c, std::ostream* out) { *out << c.name().toStdString(); }

namespace sablorin::testing {

/** Lets events run until `condition` holds; false after five seconds without it. */
inline bool WaitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, 5000);
}

/** GoogleTest over a Qt application with the program's style and fonts in place. */
inline int RunWindowTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  InitialiseToolkit();
  return RUN_ALL_TESTS();
}

}  // namespace sablorin::testing
