#pragma once
#include <memory>
#include <string>

namespace ts {

class Stage;

// The contract of a backend's way of showing a web address in the user's browser.
//
// - OpenURL (system/OpenURL.h) has checked the address before Open is called: it is an http
//   or https address without spaces or control characters.
// - An implementation hands the address to the system as one argument, as it is: never
//   through a shell, never inside a command line made of text.
// - Open returns at once; true means the request was handed over, not that a browser showed
//   the page.
class SystemOpener {
public:
    virtual ~SystemOpener() = default;
    virtual bool Open(const std::string& url) = 0;

    // Null until installed.
    static SystemOpener* Of(const Stage& stage);
    static void Install(Stage& stage, std::unique_ptr<SystemOpener> opener);
};

}  // namespace ts
