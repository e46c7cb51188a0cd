#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/command_keys.h"
#include "toolkit/controls.h"
#include "toolkit/toolkit.h"

class QGroupBox;

namespace sablorin {

class Slider;
class StatusBar;
class TextView;
class TitleLabel;

// The main window, built from the definition table, and the place where its events meet
// their handlers. Only the toolkit operations and tests reach inside it.
class MainWindow : public QWidget {
 public:
  explicit MainWindow(std::span<const EventBinding> bindings);

  /** Raises created, position changed and size changed, then shows the window. */
  void Start();

  /** Runs the handler bound to the event, if the window is complete; then shows its text. */
  void Raise(Control source, Event event);

  int OuterWidth() const;
  int OuterHeight() const;
  /** The outer size when not maximised, and whether the window is. */
  WindowPlacement Placement() const;
  /** Takes that outer size, within the screen's work area, and state. */
  void Place(const WindowPlacement& placement);

  QWidget* widget(Control control) const { return widgets_[control]; }
  TextView* text_view() const { return text_view_; }
  TitleLabel* title_label() const { return title_label_; }
  StatusBar* status_bar() const { return status_bar_; }
  Slider* slider(Control control) const;
  QTimer* timer() const { return timer_; }
  const std::string& dropped_file() const { return dropped_file_; }
  const std::string& handed_over_file() const { return handed_over_file_; }
  /** A later run gave its book ("" for none): the window comes to the front and opens it. */
  void HandedOver(std::string book);
  const std::string& file_name_setting() const { return file_name_setting_; }
  void set_file_name_setting(std::string path) { file_name_setting_ = std::move(path); }
  /** While work runs with the window waiting, the reader's commands are not taken. */
  void set_waiting(bool waiting) { waiting_ = waiting; }
  /** Runs `work` once it was not asked for again for kQuietMs, or as the window closes. */
  void RunWhenQuiet(void (*work)());
  /** How much lower than designed the text view begins, while the top bar wraps. */
  int top_bar_extra() const { return top_bar_extra_; }
  /** The last passing notice, as its bytes. */
  const std::string& last_notice() const { return last_notice_; }
  void set_last_notice(std::string text) { last_notice_ = std::move(text); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* CreateControl(Control control);
  void DockStatusBar();
  void FitFrameToDesignSize();
  void ApplyMinimumSize();
  /** Places the top bar's controls for the window's width: as designed, or wrapped. */
  void LayOutTopBarControls();
  void ReportSizeIfChanged();
  void AddShortcuts();
  /** What a key or mouse button does that stands for a button: its click, if enabled. */
  void ClickIfEnabled(Control button);
  void RaiseCommand(const CommandRow& row);
  void FileDropped(std::string path);
  /** Raises the hand-over once no dialog and no work holds the window. */
  void DeliverHandOver();
  void SetIconOnce();

  std::vector<EventBinding> bindings_;
  std::array<QWidget*, kControlCount> widgets_{};
  TextView* text_view_ = nullptr;
  TitleLabel* title_label_ = nullptr;
  StatusBar* status_bar_ = nullptr;
  QGroupBox* group_box_ = nullptr;
  QTimer* timer_ = nullptr;
  std::string file_name_setting_;
  std::string dropped_file_;
  std::string handed_over_file_;
  bool hand_over_pending_ = false;
  int top_bar_extra_ = 0;
  std::string last_notice_;
  bool complete_ = false;
  bool waiting_ = false;
  bool frame_fitted_ = false;
  bool icon_set_ = false;
  std::map<void (*)(), QTimer*> quiet_work_;
  QSize reported_size_;
  QSize outer_size_;  // the design size, within the screen's work area
};

/** The main window while it exists, else nullptr. */
MainWindow* TheMainWindow();

/** Style and fonts the window is drawn with, and the Qt toolkit made the one in use; the
 * application object must exist. */
void InitialiseToolkit();

}  // namespace sablorin
