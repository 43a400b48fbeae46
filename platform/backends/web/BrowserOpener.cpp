/*
 * Opens an address in a browser tab through a JavaScript function and supplies that opener as
 * MakeWindowOpener.
 */
#include "backends/web/BrowserOpener.h"

#include "backends/sdl/WindowOpener.h"

extern "C" int toystage_open_tab(const char* url);  // in app/web/library.js

namespace ts {

bool BrowserOpener::Open(const std::string& url) { return toystage_open_tab(url.c_str()) != 0; }

std::unique_ptr<SystemOpener> MakeWindowOpener() { return std::make_unique<BrowserOpener>(); }

}  // namespace ts
