#pragma once

#include <QColor>

#include "toolkit/controls.h"

namespace sablorin {

/** The toolkit's colour for a 0x00BBGGRR value. */
inline QColor ToQColor(Colour colour) { return QColor(Red(colour), Green(colour), Blue(colour)); }

}  // namespace sablorin
