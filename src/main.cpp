#include <cstdio>

#include "reader/settings.h"

int main() {
  std::printf("Sablorin: the reading core is built (settings in %s); the window comes next.\n",
              sablorin::SettingsFile().c_str());
  return 0;
}
