#include "content/ResourceRoot.h"

#include <system_error>

namespace fs = std::filesystem;

namespace ts {

ResourceRoot::ResourceRoot(fs::path folder) {
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(folder, ec);
    folder_ = ec ? folder.lexically_normal() : canon;
}

bool ResourceRoot::IsWellFormed(std::string_view p) {
    if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos || p.find('\0') != std::string_view::npos)
        return false;
    if (p.size() >= 2 && p[1] == ':') return false;  // a drive letter
    while (!p.empty()) {
        size_t slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    }
    return true;
}

bool ResourceRoot::Inside(const fs::path& candidate) const {
    std::error_code ec;
    fs::path real = fs::canonical(candidate, ec);  // follows every link
    if (ec) return false;
    auto [rootEnd, _] = std::mismatch(folder_.begin(), folder_.end(), real.begin(), real.end());
    return rootEnd == folder_.end();
}

std::optional<fs::path> ResourceRoot::Resolve(std::string_view resourcePath,
                                              std::initializer_list<std::string_view> extensions) const {
    if (!IsWellFormed(resourcePath)) return std::nullopt;
    fs::path base = folder_ / fs::path(resourcePath);
    std::error_code ec;
    if (fs::is_regular_file(base, ec) && Inside(base)) return base;
    for (std::string_view ext : extensions) {
        fs::path p = base;
        p += fs::path(ext);
        if (fs::is_regular_file(p, ec) && Inside(p)) return p;
    }
    return std::nullopt;
}

}  // namespace ts
