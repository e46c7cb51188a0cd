// Built with the reader core's settings alone, this must not compile: the core cannot see Qt.
#include <QString>

#include "reader/text.h"

QString Probe() { return {}; }
