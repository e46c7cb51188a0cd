#pragma once

#include <string>

#include "reader/book_file.h"

namespace sablorin {

/** Why a book did not open, in the program's language (GBK bytes). */
std::string OpenFailureReason(const OpenFailure& failure);

}  // namespace sablorin
