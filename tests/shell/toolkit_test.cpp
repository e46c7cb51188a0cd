// The operations every handler uses, on the real window.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <vector>

#include "shell/slider.h"
#include "shell/title_label.h"
#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace sablorin {
namespace {

using namespace testing;

std::vector<int> g_reported;  // positions the slider handler saw
void RecordTextColourSlider() { g_reported.push_back(GetSliderPosition(滑块条1)); }

constexpr EventBinding kSliderBinding[] = {
    {滑块条1, Event::kPositionChanged, RecordTextColourSlider}};

bool HasPixel(const QImage& image, QColor colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y).rgb() == colour.rgb()) return true;
    }
  }
  return false;
}

}  // namespace

class ToolkitTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseWindow(); }

  TempDir dir_;
};

TEST_F(ToolkitTest, SliderReportsEachUserStep) {
  ASSERT_TRUE(StartWindow(dir_.path(), kSliderBinding));
  auto* slider = TheMainWindow()->slider(滑块条1);
  slider->setFocus();
  g_reported.clear();
  QTest::keyClick(slider, Qt::Key_Right);
  ASSERT_EQ(g_reported, std::vector<int>({2}));
  QTest::keyClick(slider, Qt::Key_PageUp);
  QTest::keyClick(slider, Qt::Key_End);
  QTest::keyClick(slider, Qt::Key_End);  // at the end already: reported all the same
  QTest::keyClick(slider, Qt::Key_Home);
  QTest::keyClick(slider, Qt::Key_Left);  // stays at the minimum
  ASSERT_EQ(g_reported, std::vector<int>({2, 7, 32, 32, 1, 1}));

  // A click on the track right of the thumb is one page step, not a jump to the click.
  g_reported.clear();
  const QPoint track(slider->width() - 4, slider->height() / 2);
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, track);
  ASSERT_EQ(g_reported, std::vector<int>({6}));
  ASSERT_EQ(GetSliderPosition(滑块条1), 6);

  // Setting the position from the program reports nothing.
  g_reported.clear();
  slider->setValue(10);
  ASSERT_TRUE(g_reported.empty());
  ASSERT_EQ(GetSliderPosition(滑块条1), 6);
}

TEST_F(ToolkitTest, HoldingTheMouseOnTheTrackReportsEveryPageStep) {
  ASSERT_TRUE(StartWindow(dir_.path(), kSliderBinding));
  auto* slider = TheMainWindow()->slider(滑块条1);
  struct Case {
    int from;
    int x;  // where the track is held
    std::vector<int> reported;
  };
  const Case cases[] = {
      {10, slider->width() - 4, {15, 20, 25, 30, 32}},  // to the end, clamped there
      {1, slider->width() / 2, {6, 11, 16}},            // until the thumb is under the mouse
  };
  for (const Case& c : cases) {
    slider->setValue(c.from);
    g_reported.clear();
    const QPoint track(c.x, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, track);
    EXPECT_TRUE(WaitFor([&] { return g_reported == c.reported; })) << c.from;
    QTest::qWait(150);  // three more repeat intervals: nothing more comes
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, track);
    EXPECT_EQ(g_reported, c.reported) << c.from;
  }
}

TEST_F(ToolkitTest, SliderDragReportsEveryPositionAndOnceMoreAtRelease) {
  ASSERT_TRUE(StartWindow(dir_.path(), kSliderBinding));
  auto* slider = TheMainWindow()->slider(滑块条1);
  slider->setValue(5);
  g_reported.clear();
  DragSlider(滑块条1, 8);
  ASSERT_EQ(g_reported, std::vector<int>({6, 7, 8, 8}));
  ASSERT_EQ(GetSliderPosition(滑块条1), 8);
}

TEST_F(ToolkitTest, AppendGoesToTheEndWhereverTheCaretIs) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  auto* view = TheMainWindow()->text_view();
  for (const char* text : {"a\r\n", "b\r\n", "c\r\n"}) AppendEditText(编辑框1, text);
  ASSERT_EQ(ViewText(), QString("a\nb\nc\n"));
  QTextCursor selection = view->textCursor();
  selection.setPosition(1);
  selection.setPosition(3, QTextCursor::KeepAnchor);  // the user selects "\nb"
  view->setTextCursor(selection);
  AppendEditText(编辑框1, "d");
  ASSERT_EQ(ViewText(), QString("a\nb\nc\nd"));
  EXPECT_FALSE(view->textCursor().hasSelection());
  ASSERT_EQ(view->textCursor().position(), ViewText().size());
  view->undo();  // the program's insertions cannot be undone
  ASSERT_EQ(ViewText(), QString("a\nb\nc\nd"));
}

TEST_F(ToolkitTest, AppendKeepsTheEndInViewAndClearEmpties) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  auto* view = TheMainWindow()->text_view();
  for (int i = 0; i < 300; ++i) AppendEditText(编辑框1, "line\r\n");
  ViewText();
  QTest::qWait(10);
  EXPECT_GT(view->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(view->viewport()->rect().contains(view->cursorRect()));
  ClearEditText(编辑框1);
  ASSERT_EQ(ViewText(), QString());
}

// The view's lines are the appended ones: a line typed in, or a CR within a line, changes
// neither which line the mouse is on nor which line a scroll shows at the top.
TEST_F(ToolkitTest, LinesAreTheAppendedOnesWhateverIsTypedIntoThem) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  auto* view = TheMainWindow()->text_view();
  for (int i = 0; i < 200; ++i) {
    AppendEditText(编辑框1,
                   i == 3 ? "three\rstill three\r\n" : "line " + std::to_string(i) + "\r\n");
  }
  ShowEditTextStart(编辑框1);
  const auto block_of = [&](const QString& text) {
    for (QTextBlock block = view->document()->firstBlock(); block.isValid(); block = block.next()) {
      if (block.text() == text) return block;
    }
    ADD_FAILURE() << text.toStdString();
    return view->document()->firstBlock();
  };
  // The reader types: a line break within line 1, a line after line 5.
  view->setFocus();
  QTextCursor caret(block_of("line 1"));
  caret.setPosition(caret.position() + 2);
  view->setTextCursor(caret);
  QTest::keyClick(view, Qt::Key_Return);
  caret = QTextCursor(block_of("line 5"));
  caret.movePosition(QTextCursor::EndOfBlock);
  view->setTextCursor(caret);
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClicks(view, "typed");

  const auto line_under_mouse = [&](const QString& text) {
    const QTextBlock block = block_of(text);
    view->verticalScrollBar()->setValue(block.firstLineNumber());
    const QPoint at = view->cursorRect(QTextCursor(block)).center();
    QTimer::singleShot(0, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return GetContextLine(编辑框1);
  };
  const std::pair<const char*, int> cases[] = {{"line 0", 0}, {"li", 1},          {"ne 1", 1},
                                               {"three", 3},  {"still three", 3}, {"typed", 5},
                                               {"line 6", 6}, {"line 199", 199}};
  for (const auto& [text, line] : cases) EXPECT_EQ(line_under_mouse(text), line) << text;

  ShowEditTextLine(编辑框1, 150);
  EXPECT_EQ(GetFirstShownLine(编辑框1), 150);
  EXPECT_EQ(view->cursorRect().top(), view->cursorRect(QTextCursor(block_of("line 150"))).top());
}

namespace {

// Records the area each watched widget paints.
class PaintLog : public QObject {
 public:
  explicit PaintLog(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets) widget->installEventFilter(this);
  }
  std::vector<std::pair<QObject*, QRect>> paints;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      paints.emplace_back(watched, static_cast<QPaintEvent*>(event)->rect());
    }
    return false;
  }
};

}  // namespace

// The view is drawn again for the focus and the window's activation only where they change
// something: the caret, and the selection's colours.
TEST_F(ToolkitTest, FocusAndActivationRedrawOnlyWhatChanges) {
  MainWindow* window = StartWindow(dir_.path());
  ASSERT_TRUE(window);
  auto* view = window->text_view();
  for (int i = 0; i < 20; ++i) AppendEditText(编辑框1, "line\r\n");
  ViewText();
  const auto painted = [](QWidget* widget, const PaintLog& log, bool whole) {
    return std::any_of(log.paints.begin(), log.paints.end(), [&](const auto& paint) {
      return paint.first == widget && (!whole || paint.second.contains(widget->rect()));
    });
  };
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "with a selection" : "without a selection");
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(0);
    if (selected) cursor.setPosition(4, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    ControlWidget(按钮1)->setFocus();
    QApplication::setActiveWindow(nullptr);
    QTest::qWait(20);
    PaintLog activation({view, view->viewport()});
    QApplication::setActiveWindow(window);
    QTest::qWait(20);
    EXPECT_EQ(painted(view->viewport(), activation, /*whole=*/true), selected);
    PaintLog focus({view, view->viewport()});
    view->setFocus();
    QTest::qWait(20);
    EXPECT_FALSE(painted(view, focus, /*whole=*/false));             // the frame stays as it is
    EXPECT_TRUE(painted(view->viewport(), focus, /*whole=*/false));  // the caret shows
  }
}

TEST_F(ToolkitTest, SizesAreClamped) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  SetControlHeight(编辑框1, -40);
  ASSERT_EQ(ControlWidget(编辑框1)->height(), 0);
  SetControlHeight(编辑框1, 40000);
  ASSERT_EQ(ControlWidget(编辑框1)->height(), 32627);
  SetControlWidth(编辑框1, 123);
  ASSERT_EQ(ControlWidget(编辑框1)->size(), QSize(123, 32627));
  ASSERT_EQ(ControlWidget(编辑框1)->pos(), QPoint(0, 46));
}

TEST_F(ToolkitTest, FontSizeFollowsTheScreenDpi) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  QWidget* view = ControlWidget(编辑框1);
  ASSERT_EQ(view->logicalDpiY(), 96);
  const std::pair<int, int> sizes[] = {{12, 16}, {72, 96}, {1, 1}, {2, 3}, {9, 12}};
  for (const auto& [points, pixels] : sizes) {
    SetEditFontSize(编辑框1, points);
    EXPECT_EQ(view->font().pixelSize(), pixels) << points;
    EXPECT_EQ(view->font().family(), Utf8("宋体")) << points;
  }
  // 0 and below give the toolkit's default height, that of its standard font (12 px).
  for (int points : {0, -5}) {
    SetEditFontSize(编辑框1, 72);
    SetEditFontSize(编辑框1, points);
    EXPECT_EQ(view->font().pixelSize(), QApplication::font().pixelSize()) << points;
    EXPECT_EQ(view->font().pixelSize(), 12) << points;
  }
}

TEST_F(ToolkitTest, ColoursStayAcrossAClear) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  auto* view = TheMainWindow()->text_view();
  SetEditTextColour(编辑框1, 0x000000FF);
  SetEditBackColour(编辑框1, 0x00606060);
  ClearEditText(编辑框1);
  AppendEditText(编辑框1, "x");
  ViewText();
  ASSERT_EQ(view->palette().color(QPalette::Text), QColor(255, 0, 0));
  ASSERT_EQ(view->palette().color(QPalette::Base), QColor(0x60, 0x60, 0x60));
}

TEST_F(ToolkitTest, DialogKeepsItsNameOnCancelAndReturnsTypedNames) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  CancelNextDialog();
  EXPECT_FALSE(ShowOpenDialog(通用对话框2));
  ASSERT_EQ(GetDialogFileName(通用对话框2), std::string());

  ChooseInNextDialog(QString::fromStdString(dir_.File("newbook")));
  ASSERT_TRUE(ShowOpenDialog(通用对话框2));
  ASSERT_EQ(GetDialogFileName(通用对话框2), dir_.File("newbook.txt"));

  QString offered;
  QStringList filters;
  AnswerNextDialog<OpenDialog>([&](OpenDialog* dialog) {
    offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    filters = dialog->name_filters();
    dialog->reject();
  });
  EXPECT_FALSE(ShowOpenDialog(通用对话框2));
  ASSERT_EQ(offered, QString("newbook.txt"));
  ASSERT_EQ(filters, QStringList("*.txt"));
  ASSERT_EQ(GetDialogFileName(通用对话框2), dir_.File("newbook.txt"));

  ChooseInNextDialog(QString::fromStdString(dir_.File("")) + Utf8("读书.txt"));
  ASSERT_TRUE(ShowOpenDialog(通用对话框2));
  ASSERT_EQ(GetDialogFileName(通用对话框2), dir_.File("读书.txt"));
}

TEST_F(ToolkitTest, FlatStyleReachesTheFileDialog) {
  ASSERT_TRUE(StartWindow(dir_.path()));  // the created handler selects style 3
  const QColor outline(0x00, 0x3C, 0x74);
  ASSERT_TRUE(HasPixel(ControlWidget(按钮1)->grab().toImage(), outline));
  bool dialog_button_flat = false;
  AnswerNextDialog<OpenDialog>([&](OpenDialog* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    dialog_button_flat = HasPixel(box->buttons().last()->grab().toImage(), outline);
    dialog->reject();
  });
  ShowOpenDialog(通用对话框2);
  ASSERT_TRUE(dialog_button_flat);
  SelectControlStyle(0);
  EXPECT_FALSE(HasPixel(ControlWidget(按钮1)->grab().toImage(), outline));
}

TEST_F(ToolkitTest, GbkAndUtf8TextsShowRight) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  SetStatusText(状态条1, 0, "/home/\xE8\xAF\xBB\xE8\x80\x85/\xE4\xB9\xA6.txt");  // UTF-8
  ASSERT_EQ(Panel(0), Utf8("/home/读者/书.txt"));
  SetStatusText(状态条1, 0, "D:\\\xD6\xD0\xCE\xC4.txt");  // GBK
  ASSERT_EQ(Panel(0), Utf8("D:\\中文.txt"));

  // The first text with high bytes decides for the page: GBK here, so a later line
  // that happens to be valid UTF-8 is still read as GBK.
  AppendEditText(编辑框1, "\xB0\xA1\x80\r\n");
  AppendEditText(编辑框1, "\xC3\xA9\r\n");
  ASSERT_EQ(ViewText(), Utf8("啊€\n茅\n"));
  ClearEditText(编辑框1);
  AppendEditText(编辑框1, "plain\r\n");
  AppendEditText(编辑框1, "\xC3\xA9t\xC3\xA9\r\n");
  AppendEditText(编辑框1, "a\rb\nc\r\n");  // lone CR and LF break lines too
  ASSERT_EQ(ViewText(), Utf8("plain\nété\na\nb\nc\n"));
}

TEST_F(ToolkitTest, TitleLabelDrawsShadowThenText) {
  ASSERT_TRUE(StartWindow(dir_.path()));
  SetLabelTextColour(透明标签2, 0x000000FF);
  TitleLabel* title = TheMainWindow()->title_label();
  ASSERT_EQ(title->colour(), 0x000000FFu);
  QImage image(title->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  title->render(&image, {}, {}, QWidget::DrawChildren);
  ASSERT_TRUE(HasPixel(image, QColor(255, 0, 0)));
  ASSERT_TRUE(HasPixel(image, QColor(0, 0, 0)));
  ASSERT_EQ(image.pixelColor(0, 0), QColor(Qt::white));  // no background of its own
}

}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }
