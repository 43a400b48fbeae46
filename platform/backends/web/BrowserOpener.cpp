#include "backends/web/BrowserOpener.h"

#include <emscripten.h>

namespace ts {
namespace {
EM_JS(int, OpenTab, (const char* url), { return window.open(UTF8ToString(url), "_blank", "noopener") !== undefined; });
}  // namespace

bool BrowserOpener::Open(const std::string& url) { return OpenTab(url.c_str()) != 0; }

}  // namespace ts
