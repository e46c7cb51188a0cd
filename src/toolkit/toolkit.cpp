#include "toolkit/toolkit.h"

#include <cstdio>
#include <cstdlib>

namespace sablorin {
namespace {
Toolkit* g_toolkit = nullptr;  // set and read on the window's thread only
}  // namespace

Toolkit* UseToolkit(Toolkit* toolkit) {
  Toolkit* before = g_toolkit;
  g_toolkit = toolkit;
  return before;
}

Toolkit& ToolkitInUse() {
  if (!g_toolkit) {
    std::fputs("Sablorin: a window operation was called before a toolkit was chosen.\n", stderr);
    std::abort();
  }
  return *g_toolkit;
}

}  // namespace sablorin
