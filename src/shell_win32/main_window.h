#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "shell_win32/text_view.h"
#include "toolkit/command_keys.h"
#include "toolkit/toolkit.h"
#include "toolkit/top_bar.h"
#include "toolkit/window_rules.h"

// The main window, built from the design table with the plain Win32 controls, and the place
// where its events meet their handlers. Only the toolkit operations and tests reach inside.
namespace sablorin::win32 {

class MainWindow {
 public:
  MainWindow() = default;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
  ~MainWindow();

  /** Builds the window hidden with every control; false when the system refuses. */
  bool Create(std::span<const EventBinding> bindings);
  /** Raises created, position changed and size changed; the window stays hidden. */
  void Start();
  /** Shows the window, once: with the first page in (the message loop), or under a dialog. */
  void Show();
  /** Gives the control the focus; before the window is shown, once it is. */
  void Focus(HWND control);
  /** Runs the handler bound to the event, if the window is complete; once the outermost
   * handler returns, shows its text. */
  void Raise(Control source, Event event);
  /** Shows text appended outside any handler once the window is back in its loop. */
  void ShowAppendedSoon();

  HWND hwnd() const { return window_; }
  HWND control(Control c) const { return c >= 0 && c < kControlCount ? controls_[c] : nullptr; }
  TextView& text_view() { return text_view_; }
  /** The outer size in pixels; 0 while minimised. */
  int OuterWidth() const;
  int OuterHeight() const;
  /** The outer size when neither maximised nor minimised, in design sizes, and whether it is
   * maximised. */
  WindowPlacement Placement() const;
  /** That outer size, at the screen's scale within the work area and centred in it, and that
   * state. */
  void Place(const WindowPlacement& placement);

  /** The screen's dots per inch the window was made for. */
  int dpi() const { return dpi_; }
  /** A design size or position as pixels on this window's screen, and back. */
  int Scaled(int design) const { return ScaledToDpi(design, dpi_); }
  ControlRect Scaled(const ControlRect& design) const {
    return {Scaled(design.left), Scaled(design.top), Scaled(design.width), Scaled(design.height)};
  }
  int DesignOf(int pixels) const { return DesignOfScaled(pixels, dpi_); }
  /** How much lower than designed the text view begins while the top bar wraps (design). */
  int top_bar_extra() const { return top_bar_extra_; }

  int slider_position(Control c) const { return slider_positions_[c]; }
  /** Moves the slider without raising its position change. */
  void SetSliderPosition(Control c, int position);
  void SetTitleColour(Colour colour);
  void SetStatusText(int panel, const std::string& text);
  void SetEditFontSize(int points);
  bool SelectControlStyle(int style);
  /** The flat style drawing the push buttons, 0 for the system's own. */
  int control_style() const { return control_style_; }

  std::string& file_name_setting() { return file_name_setting_; }
  const std::string& dropped_file() const { return dropped_file_; }
  const std::string& handed_over_file() const { return handed_over_file_; }
  /** A later run handed its book over ("" for none): the window comes to the front and opens
   * it once no dialog of its own is open. */
  void HandedOver(std::string book);
  const std::string& chosen_encoding() const { return chosen_encoding_; }
  int context_line() const { return context_line_; }
  void set_waiting(bool waiting) { waiting_ = waiting; }
  const std::string& last_notice() const { return last_notice_; }
  /** Shows a passing notice over the text view for a few seconds, centred across it. */
  void ShowNotice(const std::string& text);
  /** Centres the notice over the text view again, as the view changed its size. */
  void PlaceNotice();
  HWND notice() const { return notice_; }

  /** Runs `work` once it was not asked for again for kQuietMs, or as the window closes. */
  void RunWhenQuiet(void (*work)());

  /** The keys of the window beyond the design; true when the message was one of them. */
  bool TranslateKey(const MSG& message);
  void ClickIfEnabled(Control button);

  static LRESULT CALLBACK WindowProcedure(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK NoticeProcedure(HWND, UINT, WPARAM, LPARAM);

 private:
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void CreateControl(Control c);
  void DockStatusBar();
  /** Places the top bar's controls for the window's width, wrapped below the design width, and
   * the text view's top below them. */
  void LayOutTopBarControls();
  void ReportSizeIfChanged();
  void PaintTitle(HDC dc);
  void HideNotice();
  void ShowContextMenu(POINT screen);
  /** Reports a scroll of the text view once the handler that scrolled is over. */
  void NoteScroll();
  void RunQuietWork(UINT_PTR timer);
  void DeliverHandOver();
  static LRESULT EditMessage(MainWindow* window, HWND hwnd, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK GroupProcedure(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK EditProcedure(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK TitleProcedure(HWND, UINT, WPARAM, LPARAM);

  HWND window_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  std::array<int, kControlCount> slider_positions_{};
  std::vector<EventBinding> bindings_;
  TextView text_view_;
  HFONT gui_font_ = nullptr, edit_font_ = nullptr, title_font_ = nullptr;
  LOGFONTA edit_font_record_{};
  Colour title_colour_ = 0x00FFFFFF;
  HWND notice_ = nullptr;
  HWND last_focus_ = nullptr;
  std::string file_name_setting_, dropped_file_, chosen_encoding_, last_notice_;
  std::string handed_over_file_;
  int context_line_ = -1;
  int dpi_ = kDesignDpi;
  int top_bar_extra_ = 0;
  int control_style_ = 0;
  int handler_depth_ = 0;
  bool show_appended_posted_ = false;
  bool complete_ = false;
  bool show_maximised_ = false;  // as the window is first shown
  bool shown_ = false;           // with the first page in, or before a dialog
  bool hand_over_pending_ = false;
  bool waiting_ = false;
  SIZE reported_size_{-1, -1};
  LRESULT reported_scroll_ = 0;
  bool scroll_report_posted_ = false;
  struct QuietWork {
    UINT_PTR timer;
    bool waiting;
  };
  std::map<void (*)(), QuietWork> quiet_work_;
  WNDPROC group_default_ = nullptr, edit_default_ = nullptr;
};

/** The virtual key of a key of the command table. */
UINT VirtualKeyOf(Key key);

/** The main window while it exists, else nullptr. */
MainWindow* TheMainWindow();

/** Chooses the Win32 toolkit and registers its window classes; once, before the window. */
void InitialiseToolkit();

}  // namespace sablorin::win32
