// Built with the handlers' settings alone, this must not compile: handlers reach the window
// only through the toolkit interface.
#include <QWidget>

#include "handlers/page_navigation.h"

QWidget* Probe() { return nullptr; }
