// The appearance sliders and the title colour cycle on the real window.
#include "appearance/colour_palette.h"
#include "shell/qt_colour.h"
#include "shell/slider.h"
#include "shell/title_label.h"
#include "support/qt_test_main.h"
#include "support/temp_dir.h"
#include "support/window_fixture.h"

namespace sablorin {
namespace {

using namespace testing;

struct Look {
  QColor text, back;
  int pixels;
  bool operator==(const Look&) const = default;
};

void PrintTo(const Look& look, std::ostream* out) {
  *out << look.text.name().toStdString() << " on " << look.back.name().toStdString() << ", "
       << look.pixels << "px";
}

QColor Q(Colour colour) { return ToQColor(colour); }

Look ViewLook() {
  const TextView* view = TheMainWindow()->text_view();
  return {view->palette().color(QPalette::Text), view->palette().color(QPalette::Base),
          view->font().pixelSize()};
}

void Press(Control slider, Qt::Key key, int times = 1) {
  QWidget* widget = ControlWidget(slider);
  widget->setFocus();
  for (int i = 0; i < times; ++i) QTest::keyClick(widget, key);
}

class AppearanceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartWindow(dir_.path())); }
  void TearDown() override { CloseWindow(); }

  TempDir dir_;
};

TEST_F(AppearanceTest, StartsWithTheDesignLook) {
  EXPECT_EQ(ViewLook(), (Look{Q(0x000000), Q(0xECECEC), 16}));
  EXPECT_EQ(TheMainWindow()->title_label()->colour(), 0x00FFFFFFu);
}

TEST_F(AppearanceTest, EachSliderChangesOnlyWhatItSets) {
  Press(滑块条1, Qt::Key_PageUp, 3);  // 1 -> 16: white text
  EXPECT_EQ(ViewLook(), (Look{Q(0xFFFFFF), Q(0xECECEC), 16}));
  Press(滑块条1, Qt::Key_Home);
  EXPECT_EQ(ViewLook(), (Look{Q(0x000000), Q(0xECECEC), 16}));

  Press(滑块条3, Qt::Key_End);  // 32: 0x00606060
  EXPECT_EQ(ViewLook(), (Look{Q(0x000000), Q(0x606060), 16}));
  DragSlider(滑块条3, 8);
  EXPECT_EQ(GetSliderPosition(滑块条3), 8);
  EXPECT_EQ(ViewLook(), (Look{Q(0x000000), Q(0xC0C0C0), 16}));

  Press(滑块条2, Qt::Key_End);  // 72 points at 96 dpi
  EXPECT_EQ(ViewLook(), (Look{Q(0x000000), Q(0xC0C0C0), 96}));
  DragSlider(滑块条2, 1);
  EXPECT_EQ(ViewLook(), (Look{Q(0x000000), Q(0xC0C0C0), 1}));
  Press(滑块条2, Qt::Key_Right, 11);
  EXPECT_EQ(ViewLook().pixels, 16);
}

TEST_F(AppearanceTest, TheLookStaysAcrossPagesAndNothingCorrectsInvisibleText) {
  const std::string book = dir_.Write("book.txt", std::string(2000, 'x') + "\n");
  Press(滑块条1, Qt::Key_PageUp, 4);  // 21
  Press(滑块条3, Qt::Key_PageUp);     // 29
  Press(滑块条2, Qt::Key_PageUp);     // 17 points
  const Look chosen{Q(ColourPalette[21]), Q(ColourPalette[29]), 23};
  EXPECT_EQ(ViewLook(), chosen);
  ChooseInNextDialog(QString::fromStdString(book));
  Click(按钮1);
  Click(按钮3);
  EXPECT_EQ(ViewLook(), chosen);

  Press(滑块条1, Qt::Key_End);
  Press(滑块条1, Qt::Key_PageDown, 1);
  Press(滑块条1, Qt::Key_Left, 3);  // 24
  Press(滑块条3, Qt::Key_Left, 5);  // 24
  EXPECT_EQ(GetSliderPosition(滑块条1), 24);
  EXPECT_EQ(ViewLook().text, ViewLook().back);
}

TEST_F(AppearanceTest, TheTitleGoesOnWhileTheFileDialogIsOpen) {
  TheMainWindow()->timer()->setInterval(5);  // the same timer, ticking faster
  bool ticked = false;
  AnswerNextDialog<OpenDialog>([&](OpenDialog* dialog) {
    const int before = TitleColourStep;
    ticked = WaitFor([&] { return TitleColourStep != before; });
    dialog->reject();
  });
  Click(按钮1);
  EXPECT_TRUE(ticked);
}

}  // namespace
}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }
