#pragma once
#include <string>

#include "core/Component.h"

namespace ts {

// A button's way to the browser: opens `url`, a web address set in the stage file. Only http
// and https addresses are opened, handed to the system as one argument.
class OpenWebPage : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    static constexpr const char* kDefaultUrl = "https://example.com/";
    std::string url = kDefaultUrl;

    void Open();
};

}  // namespace ts
