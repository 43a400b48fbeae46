#pragma once
#include "system/SystemOpener.h"

namespace ts {

// The system opener of the web build: the address opens in a new tab of the browser the page
// runs in, with no hold on this page. Browsers allow that shortly after a touch or a click,
// which is when the stage's buttons open addresses.
class BrowserOpener : public SystemOpener {
public:
    bool Open(const std::string& url) override;
};

}  // namespace ts
