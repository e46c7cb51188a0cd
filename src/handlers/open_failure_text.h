#pragma once

#include <string>

#include "reader/book_file.h"

namespace sablorin {

/** Why a book did not open, in the program's language (UTF-8). */
std::string OpenFailureReason(const OpenFailure& failure);

}  // namespace sablorin
