#pragma once
#include <string>
#include <vector>

#include "system/SystemOpener.h"

namespace ts {

class Stage;

// The headless opener: opens nothing and keeps every address it was handed, in order.
class NullOpener : public SystemOpener {
public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;

    // The stage's null opener; null when it has another (or none).
    static NullOpener* Of(const Stage& stage) { return dynamic_cast<NullOpener*>(SystemOpener::Of(stage)); }
};

}  // namespace ts
