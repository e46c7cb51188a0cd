// The chapter list at the size of the biggest books: a model over the rows the handlers
// keep, that grows without being made again and filters a slice at a time.
#include "shell/chapter_list_dialog.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>
#include <string>
#include <vector>

#include "support/qt_test_main.h"

namespace sablorin {
namespace {

using namespace testing;

class Rows : public ChapterRows {
 public:
  explicit Rows(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      titles_.push_back(i % 500 == 0 ? "第" + std::to_string(i / 500 + 1) + "卷 Volume"
                                     : "第" + std::to_string(i) + "章 标题");
    }
  }
  size_t size() const override { return titles_.size(); }
  ChapterRow at(size_t row) const override {
    return {titles_[row], row % 500 == 0 ? 0 : 1, static_cast<int>(row * 100 / size())};
  }

 private:
  std::vector<std::string> titles_;
};

struct Polled {
  std::shared_ptr<const ChapterRows> rows;
  bool grown = false, finished = true;
  int current = 0;
};

TEST(ChapterListDialog, ShowsGrowsAndFiltersAHugeListWithoutMakingItAgain) {
  Polled polled{std::make_shared<Rows>(100000), false, false, 85000};
  ChapterListDialog dialog(
      [&] {
        return ChapterListState{polled.rows, polled.grown, polled.current, 50, polled.finished};
      },
      [](size_t) {}, nullptr);
  dialog.show();
  auto* list = dialog.findChild<QTreeView*>("chapters");
  QAbstractItemModel* model = list->model();
  EXPECT_EQ(model->rowCount(), 100000);
  EXPECT_EQ(list->currentIndex().row(), 85000);  // the chapter on display

  // The scan found more: the rows are added, the list is not made again.
  QSignalSpy resets(model, &QAbstractItemModel::modelReset);
  polled = {std::make_shared<Rows>(170000), true, true, 85000};
  ASSERT_TRUE(WaitFor([&] { return model->rowCount() == 170000; }));
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(list->currentIndex().row(), 85000);

  // Typing filters in slices, and the first match is ready before all are.
  QTest::keyClicks(dialog.findChild<QLineEdit*>("filter"), "VOLUME");
  EXPECT_GT(model->rowCount(), 0);
  EXPECT_LT(model->rowCount(), 340);
  ASSERT_TRUE(WaitFor([&] { return model->rowCount() == 340; }));
  EXPECT_EQ(model->index(339, 0).data().toString(), QStringLiteral("第340卷 Volume"));
  QTest::keyClick(dialog.findChild<QLineEdit*>("filter"), Qt::Key_Down);
  QTest::keyClick(dialog.findChild<QLineEdit*>("filter"), Qt::Key_Return);
  EXPECT_EQ(dialog.chosen_row(), 500u);  // the second volume
}

}  // namespace
}  // namespace sablorin

int main(int argc, char** argv) { return sablorin::testing::RunWindowTests(argc, argv); }
