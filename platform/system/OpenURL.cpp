#include "system/OpenURL.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/Stage.h"
#include "runtime/Log.h"
#include "system/SystemOpener.h"

namespace ts {
namespace {
constexpr size_t kMaxLength = 8192;  // bytes
constexpr size_t kMaxShown = 200;    // bytes of a refused address repeated in the log

bool IsUrlCharacter(unsigned char c) {
    if (c >= 0x80) return true;  // UTF-8: browsers take internationalised addresses
    if (std::isalnum(c)) return true;
    // No quote of either kind: an address is handed on as it is, and a quote in one is far
    // more often an attempt to break out of some command line than part of a real page.
    return c && std::strchr("-._~:/?#[]@!$&()*+,;=%", c);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    const char* space = " \t\r\n";
    size_t b = s.find_first_not_of(space);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(space) - b + 1);
}

// The address as it may appear in the log: control characters shown as '?', long ones cut.
std::string Shown(std::string_view url) {
    std::string s(url.substr(0, kMaxShown));
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return url.size() > kMaxShown ? s + "..." : s;
}
}  // namespace

bool IsWebAddress(std::string_view url) {
    if (url.empty() || url.size() > kMaxLength) return false;
    size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;  // no host
    for (char c : url)
        if (!IsUrlCharacter(static_cast<unsigned char>(c))) return false;
    return true;
}

bool OpenURL(Stage& stage, std::string_view url) {
    std::string_view address = Trim(url);
    if (!IsWebAddress(address)) {
        Log::Warning("refused to open '" + Shown(url) + "': only http and https web addresses are opened");
        return false;
    }
    SystemOpener* opener = SystemOpener::Of(stage);
    if (!opener) {
        Log::Warning("cannot open '" + Shown(address) + "': there is no system opener");
        return false;
    }
    return opener->Open(std::string(address));
}

bool OpenURL(std::string_view url) {
    Stage* stage = Stage::Current();
    if (!stage) {
        Log::Warning("cannot open '" + Shown(url) + "': there is no stage");
        return false;
    }
    return OpenURL(*stage, url);
}

}  // namespace ts
