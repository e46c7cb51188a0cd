#pragma once

#include <windows.h>

#include <bit>

namespace sablorin::win32 {

// A function of a system library loaded when first asked for, or null: the open dialog's and
// the drop's libraries are not needed for the first page, and take a while to load.
template <typename Function>
Function SystemFunction(const char* library, const char* name) {
  HMODULE module = LoadLibraryA(library);
  return module ? std::bit_cast<Function>(GetProcAddress(module, name)) : nullptr;
}

}  // namespace sablorin::win32
