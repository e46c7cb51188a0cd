#pragma once

#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "shell/shown_text.h"
#include "toolkit/controls.h"

namespace sablorin {

// The reading view. Appended texts are gathered and inserted in one go when the handler
// that appended them returns: one insertion lays out a page far faster than 600.
class TextView : public QPlainTextEdit {
 public:
  explicit TextView(QWidget* parent);

  void Append(std::string text);
  /** Inserts what was gathered at the end; the caret ends after it, in view. */
  void FlushAppends();
  void Clear();
  void ShowStart();

  void SetTextColour(Colour colour);
  void SetBackColour(Colour colour);

  /** Where the view sends a page turn asked for by a key past the page's edge. */
  enum class Turn { kNext, kPrevious };
  void OnTurnRequested(std::function<void(Turn)> turn) { turn_ = std::move(turn); }
  /** Where a file dropped on the view goes, as the bytes of its path. */
  void OnFileDropped(std::function<void(std::string)> dropped) { dropped_ = std::move(dropped); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ApplyColours();

  std::vector<std::string> pending_;
  ContentDecoder decoder_;
  Colour text_colour_ = 0;
  Colour back_colour_ = 0;
  std::function<void(Turn)> turn_;
  std::function<void(std::string)> dropped_;
};

/** The local path of the first file of a drop, as bytes exactly as the URI carries them. */
std::string DroppedFilePath(const QMimeData* data);

}  // namespace sablorin
