#pragma once

#include <windows.h>

#include <string>

namespace varnholt {

// A window's text as UTF-8.
std::string TextOf(HWND window);
// A message box's message: the last static text among its children; empty when it has none.
std::string BoxMessage(HWND box);

}  // namespace varnholt
