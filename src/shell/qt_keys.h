#pragma once

#include <QKeySequence>

#include "toolkit/command_keys.h"

namespace sablorin {

/** The toolkit's key sequence for a chord of the command table; empty for none. */
QKeySequence ToQKeySequence(KeyChord chord);

}  // namespace sablorin
