#pragma once

// The reader's choice of encoding for the book on display (the context menu's 编码): it
// is shown at once and kept with the book's place.
namespace sablorin {

void EncodingChosen();

}  // namespace sablorin
