/*
 * Turns the resource paths of a stage into files, in a folder on disk or in an open pack, and says
 * why when it can't. Resolve refuses a malformed path first, then puts the bare path and each
 * extension through one test: membership for a pack; existence, readability and Inside for a
 * folder. Only a caller that asks why sets off Suggest, which mends one part of the path and calls
 * Resolve again without asking why, so the two never recurse further. The constructor settles
 * folder_, and Inside and the pack lookup both measure paths against it.
 */
#include "content/ResourceRoot.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <vector>

#include "content/FileCheck.h"
#include "reflect/JsonText.h"
#include "reflect/NearestName.h"

#include "content/PackedStage.h"

namespace fs = std::filesystem;

namespace ts {

ResourceRoot::ResourceRoot(fs::path folder) {
    std::error_code ec;
    // weakly_canonical also takes a folder that does not exist, where canonical would fail.
    fs::path canon = fs::weakly_canonical(folder, ec);
    folder_ = ec ? folder.lexically_normal() : canon;
    // A pack counts only when its own file is folder_; otherwise packed_ stays null and files come
    // from the disk.
    if (auto pack = PackedStage::Containing(folder_ / "stage.json"); pack && pack->file() == folder_) packed_ = pack;
}

std::vector<std::string> ResourceRoot::Files() const {
    std::vector<std::string> files;
    if (packed_) {
        files = packed_->members();
        std::erase(files, std::string(kManifestName));
        return files;
    }
    std::error_code ec;
    // An error on opening or advancing ends the walk and keeps what was found so far, so a folder
    // that does not exist gives an empty list. Linked folders are not entered.
    for (fs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(folder_).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string ResourceRoot::Malformed(std::string_view p) {
    if (p.empty()) return "it is empty";
    if (p.size() > kMaxNameBytes) return "it is longer than " + std::to_string(kMaxNameBytes) + " bytes";
    if (p.find('\0') != std::string_view::npos) return "it holds a NUL character";
    if (p.find('\\') != std::string_view::npos) return "it holds a backslash; parts are separated by '/'";
    // The second test catches drive letters such as "C:/x", and with them a relative name like
    // "a:b".
    if (p.front() == '/' || (p.size() >= 2 && p[1] == ':'))
        return "it is absolute; resource paths are relative to the stage folder";
    // Takes one part off the front each time round: "a//b" gives "a", then "/b" is left, whose
    // first part is empty.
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
    // Compares whole parts, not characters: for the root /s/game, /s/game/a.png is inside and
    // /s/game2/a.png is not.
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
    std::string unusable;  // why something there is not a file that can be read
    auto usable = [&](const fs::path& p) {
        // Taking folder_ off again gives the member's name: "<pack>/Audio/start.wav" becomes
        // "Audio/start.wav".
        if (packed_) return packed_->Has(p.lexically_relative(folder_).generic_string());
        std::error_code ec;
        // The link itself is looked at, not its target, so a dangling link is not passed over as
        // absent.
        if (fs::symlink_status(p, ec).type() == fs::file_type::not_found) return false;
        if (std::string problem = FileProblem(p, UINTMAX_MAX); !problem.empty()) {
            if (unusable.empty()) unusable = problem;
            return false;
        }
        if (Inside(p)) return true;
        leadsOut = true;
        return false;
    };
    if (usable(base)) return base;
    for (std::string_view ext : extensions) {
        fs::path p = base;
        // Appends to the name without a separator: "Audio/start" becomes "Audio/start.wav".
        p += fs::path(ext);
        if (usable(p)) return p;
    }
    if (why)
        *why = leadsOut            ? "leads out of the stage folder through a link"
               : !unusable.empty() ? "cannot be read: " + unusable
                                   : "not found" + Suggest(resourcePath, extensions);
    return std::nullopt;
}

std::string ResourceRoot::Suggest(std::string_view resourcePath, std::initializer_list<std::string_view> extensions) const {
    constexpr size_t kMostEntries = 4096;  // a folder listed for a suggestion, at most
    // fetch_sub gives the count before the subtraction, so the calls that see 256 down to 1 go on
    // and later ones stop here, before any folder is listed.
    if (suggestionsLeft_->fetch_sub(1) <= 0) return {};
    fs::path dir = folder_;
    for (size_t start = 0; start <= resourcePath.size();) {
        const size_t end = std::min(resourcePath.find('/', start), resourcePath.size());
        const std::string_view part = resourcePath.substr(start, end - start);
        const bool last = end == resourcePath.size();
        std::error_code ec;
        // Goes down while the parts are folders that exist; the first part that is not one gets
        // the suggestion.
        if (!last && fs::is_directory(dir / fs::path(part), ec)) {
            dir /= fs::path(part);
            start = end + 1;
            continue;
        }
        // The names this part could have meant: folders on the way, files (by their resource
        // names, the extension left off) at the end.
        std::vector<std::string> names;
        size_t seen = 0;
        for (fs::directory_iterator it(dir, ec), stop; !ec && it != stop && seen < kMostEntries; it.increment(ec), ++seen) {
            const fs::path name = it->path().filename();
            if (!last) {
                if (it->is_directory(ec)) names.push_back(name.string());
                continue;
            }
            if (!it->is_regular_file(ec)) continue;
            names.push_back(name.string());
            const std::string ext = name.extension().string();
            if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
                names.push_back(name.stem().string());
        }
        const std::vector<std::string_view> known(names.begin(), names.end());
        const std::string_view nearest = NearestName(part, known);
        if (nearest.empty()) return {};
        const std::string mended =
            std::string(resourcePath.substr(0, start)) + std::string(nearest) + std::string(resourcePath.substr(end));
        // Offered only if the mended path resolves, so a path with slips in two parts gets no
        // suggestion.
        return Resolve(mended, extensions) ? " (did you mean '" + mended + "'?)" : std::string();
    }
    return {};
}

}  // namespace ts
