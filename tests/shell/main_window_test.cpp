// The main window as designed: controls, texts, geometry, focus.
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "shell/slider.h"
#include "shell/title_label.h"
#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"
#include "toolkit/window_design.h"

namespace sablorin {
namespace {

using namespace testing;

QString CaptionOf(QWidget* widget) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->title();
  if (auto* title = dynamic_cast<TitleLabel*>(widget)) return title->text();
  return {};
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartWindow(dir_.path())); }
  void TearDown() override { CloseWindow(); }

  TempDir dir_;
};

TEST_F(MainWindowTest, EveryControlStandsWhereDesigned) {
  MainWindow* window = TheMainWindow();
  QWidget* group = ControlWidget(分组框1);
  for (const ControlDefinition& row : kControlTable) {
    QWidget* widget = ControlWidget(row.control);
    const std::string name(kControlNames[row.control]);
    if (row.kind == ControlKind::kTimer || row.kind == ControlKind::kFileDialog) {
      EXPECT_EQ(widget, nullptr) << name;
      continue;
    }
    ASSERT_NE(widget, nullptr) << name;
    EXPECT_EQ(widget->objectName(), QString::fromStdString(name));
    EXPECT_EQ(widget->parentWidget(), row.parent == Parent::kGroup ? group : window) << name;
    EXPECT_EQ(widget->isVisibleTo(window), row.visible) << name;
    EXPECT_EQ(widget->isEnabled(), row.enabled) << name;
    if (row.kind == ControlKind::kStatusBar || row.kind == ControlKind::kEditBox) continue;
    EXPECT_EQ(widget->geometry(), QRect(row.left, row.top, row.width, row.height)) << name;
  }
  EXPECT_EQ(window->timer()->interval(), RowOf(kTimers, 时钟1).interval_ms);
  EXPECT_TRUE(window->timer()->isActive());
  for (const SliderDefinition& row : kSliders) {
    const Slider* slider = window->slider(row.control);
    EXPECT_EQ(slider->value(), row.position);
    EXPECT_EQ(slider->minimum(), row.minimum);
    EXPECT_EQ(slider->maximum(), row.maximum);
    EXPECT_EQ(slider->pageStep(), 5);
    EXPECT_EQ(slider->singleStep(), 1);
    EXPECT_EQ(slider->tickPosition(), QSlider::NoTicks);
  }
}

TEST_F(MainWindowTest, ControlsDefinedEarlierLieAbove) {
  for (const ControlDefinition& upper : kControlTable) {
    for (const ControlDefinition& lower : kControlTable) {
      QWidget* a = ControlWidget(upper.control);
      QWidget* b = ControlWidget(lower.control);
      if (upper.control >= lower.control || !a || !b || a->parentWidget() != b->parentWidget()) {
        continue;
      }
      const QObjectList& stack = a->parentWidget()->children();  // last is on top
      EXPECT_GT(stack.indexOf(a), stack.indexOf(b))
          << kControlNames[upper.control] << " above " << kControlNames[lower.control];
    }
  }
  // Where the two page buttons overlap by a pixel, the back button is on top.
  EXPECT_EQ(ControlWidget(分组框1)->childAt(790, 20), ControlWidget(按钮2));
}

TEST_F(MainWindowTest, TextsAreTheDesignedBytes) {
  const std::vector<std::pair<Control, const char*>> captions = {
      {按钮2, "< 上一页"},   {透明标签2, "Pellidor"}, {按钮1, "选择TXT书"}, {标签3, "背景颜色："},
      {标签2, "字体颜色："}, {标签1, "字体大小："},   {按钮3, "下一页 >"},  {分组框1, ""}};
  for (const auto& [control, text] : captions) {
    EXPECT_EQ(CaptionOf(ControlWidget(control)), Utf8(text));
    EXPECT_EQ(CaptionOf(ControlWidget(control)), DecodeGbk(kControlTable[control].text));
  }
  EXPECT_EQ(TheMainWindow()->windowTitle(),
            Utf8(" Sablorin                    [Quolvenna科技出品]"));
  const char* panels[] = {"",
                          "行数：",
                          "",
                          "     Quolvenna科技公司荣誉出品",
                          "作者：Sablorin",
                          "网址：sablorin/sablorin"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Panel(i), Utf8(panels[i]));
}

TEST(MainWindowLabels, TakeTheSystemsButtonColoursSoThatDarkThemesStayReadable) {
  const QPalette standard = QApplication::palette();
  QPalette dark = standard;
  dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
  for (const QPalette& palette : {standard, dark}) {
    QApplication::setPalette(palette);
    TempDir dir;
    ASSERT_TRUE(StartWindow(dir.path()));
    for (Control label : {标签1, 标签2, 标签3}) {
      const QWidget* widget = ControlWidget(label);
      EXPECT_EQ(widget->palette().color(widget->foregroundRole()),
                palette.color(QPalette::ButtonText));
      EXPECT_EQ(widget->palette().color(widget->backgroundRole()), palette.color(QPalette::Button));
    }
    CloseWindow();
  }
  QApplication::setPalette(standard);
  EXPECT_EQ(standard.color(QPalette::ButtonText), QColor(Qt::black)) << "black as designed";
}

TEST_F(MainWindowTest, FontsAreTheDesignedOnes) {
  const QFont edit = ControlWidget(编辑框1)->font();
  EXPECT_EQ(edit.family(), Utf8("宋体"));
  EXPECT_EQ(edit.pixelSize(), 16);
  EXPECT_EQ(edit.weight(), QFont::Normal);
  const QFont title = ControlWidget(透明标签2)->font();
  EXPECT_EQ(title.family(), Utf8("微软雅黑"));
  EXPECT_EQ(title.pixelSize(), 37);
  EXPECT_EQ(title.weight(), QFont::Bold);
  // Missing faces map to installed CJK faces of the same kind, whatever the locale.
  EXPECT_EQ(QFontInfo(edit).family(), QString("Noto Serif CJK SC"));
  EXPECT_EQ(QFontInfo(title).family(), QString("Noto Sans CJK SC"));
}

TEST_F(MainWindowTest, StatusBarIsDockedWithItsPanels) {
  MainWindow* window = TheMainWindow();
  StatusBar* bar = window->status_bar();
  EXPECT_EQ(bar->geometry().bottom(), window->height() - 1);
  EXPECT_EQ(bar->width(), window->width());
  int right = 0;
  const int widths[] = {300, 44, 77, 185, 111, 151};
  for (int i = 0; i < 6; ++i) {
    right += widths[i];
    EXPECT_EQ(bar->PanelRect(i).right() + 1, right);
  }
  window->showMaximized();
  ASSERT_TRUE(WaitFor([&] { return window->isMaximized() && bar->width() == window->width(); }));
  EXPECT_EQ(bar->geometry().bottom(), window->height() - 1);
}

TEST_F(MainWindowTest, WindowIsCentredAtItsDesignSize) {
  EXPECT_EQ(GetWindowWidth(), 877);
  EXPECT_EQ(GetWindowHeight(), 654);
  EXPECT_EQ(TheMainWindow()->frameGeometry().topLeft(), QPoint((1280 - 877) / 2, (1024 - 654) / 2));
  EXPECT_TRUE(WaitFor([] {  // 16, 32, 48 and 128, once the window is drawn
    return TheMainWindow()->windowIcon().availableSizes().size() == 4;
  }));
}

TEST_F(MainWindowTest, TextViewFollowsTheWindowSize) {
  MainWindow* window = TheMainWindow();
  QWidget* view = ControlWidget(编辑框1);
  const QRect design(0, 46, 874, 557);
  EXPECT_EQ(view->geometry(), design);
  window->showMaximized();
  ASSERT_TRUE(WaitFor([&] { return window->isMaximized() && GetWindowWidth() > 877; }));
  ASSERT_TRUE(
      WaitFor([&] { return view->size() == QSize(GetWindowWidth() - 3, GetWindowHeight() - 97); }));
  EXPECT_GT(GetWindowWidth(), 877);
  EXPECT_EQ(view->pos(), QPoint(0, 46));
  window->showNormal();
  ASSERT_TRUE(WaitFor([&] { return view->geometry() == design; }));
  window->showMinimized();
  ASSERT_TRUE(WaitFor([&] { return view->height() == 0; }));
  window->showNormal();
  ASSERT_TRUE(WaitFor([&] { return view->geometry() == design; }));
  window->move(10, 10);  // moving does not resize
  QTest::qWait(20);
  EXPECT_EQ(view->geometry(), design);
}

// The context menu's command of that text, chosen as a reader chooses it.
void ChooseInContextMenu(const QString& text) {
  auto* view = TheMainWindow()->text_view();
  QTimer::singleShot(0, [text] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions()) {
      if (action->text() == text) action->trigger();
    }
    menu->close();
  });
  const QPoint at(20, 20);
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &event);
}

QColor TextColour() {
  return TheMainWindow()->text_view()->palette().color(QPalette::Active, QPalette::Text);
}

TEST_F(MainWindowTest, TheLookChosenIsThereInTheNextRun) {
  DragSlider(滑块条1, 16);
  const QColor chosen = TextColour();
  TheMainWindow()->resize(1000, 700);
  ChooseInContextMenu(Utf8("日间/夜间"));
  EXPECT_NE(TextColour(), chosen) << "night";
  ChooseInContextMenu(Utf8("日间/夜间"));
  EXPECT_EQ(TextColour(), chosen) << "day again, as it was left";
  CloseWindow();
  ASSERT_TRUE(StartWindow(dir_.path()));
  EXPECT_EQ(GetSliderPosition(滑块条1), 16);
  EXPECT_EQ(TheMainWindow()->slider(滑块条1)->value(), 16);
  EXPECT_EQ(TextColour(), chosen);
  EXPECT_EQ(QSize(GetWindowWidth(), GetWindowHeight()), QSize(1000, 700));
  TheMainWindow()->showMaximized();
  ASSERT_TRUE(WaitFor([] { return TheMainWindow()->isMaximized(); }));
  CloseWindow();
  ASSERT_TRUE(StartWindow(dir_.path()));
  EXPECT_TRUE(WaitFor([] { return TheMainWindow()->isMaximized(); }));
  TheMainWindow()->showNormal();
  EXPECT_TRUE(WaitFor([] { return GetWindowWidth() == 1000; })) << "its size before";
}

TEST_F(MainWindowTest, TheBookshelfOpensFromTheContextMenuToo) {
  QString title;
  AnswerNextDialog<QDialog>([&](QDialog* shelf) {
    title = shelf->windowTitle();
    shelf->reject();
  });
  ChooseInContextMenu(Utf8("书架"));
  EXPECT_EQ(title, Utf8("书架"));
}

// The window asks to be activated when shown; it is active from its first frame on, so that
// frame already shows the caret.
TEST(MainWindowStartTest, IsActiveWithTheViewFocusedBeforeItIsDrawn) {
  TempDir dir;
  ResetProcessState();
  SetProgramDirectoryForTesting(dir.path());
  CreateMainWindow(ProgramEventBindings());
  EXPECT_EQ(QApplication::activeWindow(), TheMainWindow());
  EXPECT_EQ(QApplication::focusWidget(), ControlWidget(编辑框1));
  CloseWindow();
}

TEST_F(MainWindowTest, TabSkipsDisabledControls) {
  ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() == ControlWidget(编辑框1); }));
  for (Control next : {滑块条2, 滑块条1, 滑块条3, 按钮1, 编辑框1}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ControlWidget(next));
  }
  SetControlDisabled(按钮3, false);
  SetControlDisabled(按钮2, false);
  for (Control next : {按钮3, 滑块条2, 滑块条1, 滑块条3, 按钮1, 按钮2, 编辑框1}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ControlWidget(next));
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), ControlWidget(按钮2));
}

TEST_F(MainWindowTest, KeysTypeIntoTheViewButEscAndF1DoNothing) {
  QWidget* view = ControlWidget(编辑框1);
  view->setFocus();
  QTest::keyClicks(view, "ab");
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClicks(view, "c");
  EXPECT_EQ(ViewText(), QString("ab\nc"));
  QTest::keyClick(view, Qt::Key_Escape);
  QTest::keyClick(TheMainWindow(), Qt::Key_F1);
  EXPECT_TRUE(TheMainWindow()->isVisible());
}

}  // namespace
}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }
