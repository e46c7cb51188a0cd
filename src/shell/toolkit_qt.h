#pragma once

#include "toolkit/toolkit.h"

namespace sablorin {

/** The toolkit over Qt Widgets; InitialiseToolkit makes it the one in use. */
Toolkit& QtToolkit();

}  // namespace sablorin
