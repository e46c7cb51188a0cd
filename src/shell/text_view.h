#pragma once

#include <QPlainTextEdit>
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

 private:
  void ApplyColours();

  std::vector<std::string> pending_;
  ContentDecoder decoder_;
  Colour text_colour_ = 0;
  Colour back_colour_ = 0;
};

}  // namespace sablorin
