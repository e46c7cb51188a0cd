#pragma once

class QWidget;

namespace sablorin {

/** From now on every dialog and box, as it is shown, fits the screen's work area. */
void KeepDialogsOnScreen();

/** Makes `window` no larger than its screen's work area and moves it inside it. */
void FitToScreen(QWidget* window);

}  // namespace sablorin
