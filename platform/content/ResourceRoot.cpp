/*
 * Turns a resource path into a file in two steps: the text of the path is checked first, without
 * touching the disk, and then each candidate on the disk is checked with its links followed.
 * Resolve joins the path to the folder that the constructor brought into canonical form where it
 * could, and takes the first candidate that is a regular file below that folder. No result is
 * kept, so each call sees the disk as it is then.
 */
#include "content/ResourceRoot.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace ts {

ResourceRoot::ResourceRoot(fs::path folder) {
    std::error_code ec;
    fs::path canon = fs::weakly_canonical(folder, ec);
    folder_ = ec ? folder.lexically_normal() : canon;
}

std::string ResourceRoot::Malformed(std::string_view p) {
    if (p.empty()) return "it is empty";
    if (p.find('\0') != std::string_view::npos) return "it holds a NUL character";
    if (p.find('\\') != std::string_view::npos) return "it holds a backslash; parts are separated by '/'";
    if (p.front() == '/' || (p.size() >= 2 && p[1] == ':'))
        return "it is absolute; resource paths are relative to the stage folder";
    while (!p.empty()) {
        size_t slash = p.find('/');
        std::string_view part = p.substr(0, slash);
        if (part.empty()) return "it has an empty part";
        if (part == ".") return "it has a '.' part";
        if (part == "..") return "it goes up with '..'; resource paths stay inside the stage folder";
        p = slash == std::string_view::npos ? std::string_view{} : p.substr(slash + 1);
    }
    return {};
}

bool ResourceRoot::Inside(const fs::path& candidate) const {
    std::error_code ec;
    fs::path real = fs::canonical(candidate, ec);  // follows every link
    if (ec) return false;
    // The comparison goes part by part, not by characters: with the folder /a/stage, the file
    // /a/stage2/x differs at "stage2" and counts as outside.
    auto [rootEnd, _] = std::mismatch(folder_.begin(), folder_.end(), real.begin(), real.end());
    return rootEnd == folder_.end();
}

std::optional<fs::path> ResourceRoot::Resolve(std::string_view resourcePath,
                                              std::initializer_list<std::string_view> extensions,
                                              std::string* why) const {
    std::string problem = Malformed(resourcePath);
    if (!problem.empty()) {
        if (why) *why = "is malformed: " + problem;
        return std::nullopt;
    }
    fs::path base = folder_ / fs::path(resourcePath);
    bool leadsOut = false;
    auto usable = [&](const fs::path& p) {
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) return false;
        if (Inside(p)) return true;
        // This only picks the message: the search goes on, and a later extension can still give a
        // file inside.
        leadsOut = true;
        return false;
    };
    if (usable(base)) return base;
    for (std::string_view ext : extensions) {
        fs::path p = base;
        // The extension is appended, not swapped in: "Audio/start.v2" with ".wav" tries
        // "Audio/start.v2.wav".
        p += fs::path(ext);
        if (usable(p)) return p;
    }
    if (why) *why = leadsOut ? "leads out of the stage folder through a link" : "not found";
    return std::nullopt;
}

}  // namespace ts
