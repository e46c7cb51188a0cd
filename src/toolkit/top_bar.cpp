#include "toolkit/top_bar.h"

#include <algorithm>

namespace sablorin {
namespace {

// Inside the group box, wrapped: its margin, the space between controls, and the tops of a
// row's buttons, labels and sliders as designed.
constexpr int kMargin = 3;
constexpr int kGap = 4;
constexpr int kButtonTop = 13, kLabelTop = 17, kSliderTop = 15;

constexpr Control kFirstRow[] = {按钮1, 按钮2, 按钮3};
struct SliderPair {
  Control label, slider;
};
constexpr SliderPair kSliderPairs[] = {{标签3, 滑块条3}, {标签2, 滑块条1}, {标签1, 滑块条2}};

ControlRect DesignRect(Control control) {
  const ControlDefinition& row = kControlTable[control];
  return {row.left, row.top, row.width, row.height};
}

int FirstRowWidth() {
  int width = 2 * kMargin - kGap;
  for (const Control control : kFirstRow) width += kControlTable[control].width + kGap;
  return width;
}

}  // namespace

int LeastTopBarWidth() {
  const ControlDefinition& group = kControlTable[分组框1];
  return 2 * group.left + FirstRowWidth();
}

TopBarLayout LayOutTopBar(int outer_width, int client_width) {
  TopBarLayout layout;
  for (int c = 0; c < kControlCount; ++c) {
    const auto control = static_cast<Control>(c);
    if (InTopBar(control)) layout.rects[control] = DesignRect(control);
  }
  if (outer_width >= kMainWindowDefinition.outer_width) return layout;

  const ControlRect design_group = DesignRect(分组框1);
  const int group_width = std::max(client_width, LeastTopBarWidth()) - 2 * design_group.left;
  int x = kMargin;
  for (const Control control : kFirstRow) {
    layout.rects[control] = {x, kButtonTop, kControlTable[control].width,
                             kControlTable[control].height};
    x += kControlTable[control].width + kGap;
  }
  // The sliders with their labels, as many to a row as keep the least slider width.
  const int room = group_width - 2 * kMargin;
  int rows = 0;
  for (size_t first = 0; first < std::size(kSliderPairs);) {
    size_t count = 0;
    int labels = 0;
    while (first + count < std::size(kSliderPairs)) {
      const int label = kControlTable[kSliderPairs[first + count].label].width;
      const int needed = labels + label + static_cast<int>(count + 1) * (kLeastSliderWidth + kGap);
      if (count > 0 && needed > room + kGap) break;
      labels += label;
      ++count;
    }
    ++rows;
    const int design_slider = kControlTable[kSliderPairs[first].slider].width;
    const int slider_width =
        std::clamp((room - labels - static_cast<int>(count - 1) * kGap) / static_cast<int>(count),
                   kLeastSliderWidth, design_slider);
    int left = kMargin;
    const int shift = rows * kTopBarRowPitch;
    for (size_t i = first; i < first + count; ++i) {
      const ControlDefinition& label = kControlTable[kSliderPairs[i].label];
      const ControlDefinition& slider = kControlTable[kSliderPairs[i].slider];
      layout.rects[label.control] = {left, kLabelTop + shift, label.width, label.height};
      left += label.width;
      layout.rects[slider.control] = {left, kSliderTop + shift, slider_width, slider.height};
      left += slider_width + kGap;
    }
    first += count;
  }
  layout.extra_height = rows * kTopBarRowPitch;
  layout.rects[分组框1] = {design_group.left, design_group.top, group_width,
                           design_group.height + layout.extra_height};
  return layout;
}

}  // namespace sablorin
