/*
 * Decides whether a resource path may be written and puts finished bytes there in one step. A
 * claim checks that the path stays inside the folder and that no unmarked file holds it; the mark
 * is searched for in the file's own bytes, so no separate list of generated files is kept. Writing
 * compares with what is there first, then goes through a temporary file and a rename.
 */
#include "AssetFiles.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "content/ResourceRoot.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// 16 MiB. A larger file is never read, so it counts as unmarked and as different from any new
// bytes.
constexpr std::uintmax_t kLargestGenerated = 16u << 20;  // bytes; anything larger is not ours

// Symbolic links and ".." are resolved first. Paths are then compared part by part, not as text,
// so "/a/stage2/x" is not taken to be inside "/a/stage".
bool Inside(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(folder, ec), real = fs::weakly_canonical(file, ec);
    if (ec) return false;
    auto [end, _] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return end == root.end();
}

// The whole of a file no larger than anything generated; none for a larger or unreadable one.
std::optional<std::string> ReadSmall(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec || size > kLargestGenerated) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    // A file that shrank after its size was taken gives a short read, which sets the fail bit.
    if (!in) return std::nullopt;
    return bytes;
}

bool Holds(const fs::path& file, std::string_view bytes) {
    std::error_code ec;
    // Comparing sizes first avoids reading files that cannot match.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) != bytes.size()) return false;
    std::optional<std::string> there = ReadSmall(file);
    return there && *there == bytes;
}

}  // namespace

bool IsGenerated(const fs::path& file) {
    std::optional<std::string> bytes = ReadSmall(file);
    return bytes && bytes->find(kMarker) != std::string::npos;
}

Claim ClaimResource(const fs::path& folder, std::string_view resourcePath,
                    std::initializer_list<std::string_view> extensions) {
    if (!ts::ResourceRoot::IsWellFormed(resourcePath)) return {{}, "not a resource path"};
    fs::path base = folder / fs::path(resourcePath);
    fs::path ours = base;
    // Appends rather than replaces an extension, so a dot in the resource path survives: "take.1"
    // becomes "take.1.wav".
    ours += *extensions.begin();
    if (!Inside(folder, ours)) return {{}, "leads out of " + folder.string()};

    std::error_code ec;
    std::vector<fs::path> candidates{base};
    for (std::string_view e : extensions) candidates.push_back(fs::path(base) += e);
    for (const fs::path& f : candidates) {
        // The bare path is checked as well as each extension. The only existing file that does not
        // block the claim is the output itself, when it carries the mark.
        if (!fs::is_regular_file(f, ec) || (f == ours && IsGenerated(f))) continue;
        if (IsGenerated(ours)) fs::remove(ours, ec);
        // Run in Generator.cpp recognises an author's file by the note's first word, "kept";
        // change both together.
        return {{}, "kept " + f.lexically_relative(folder).string() + ", which the generator did not write"};
    }
    return {ours, {}};
}

fs::path TemporaryFor(const fs::path& file) {
    // The process id separates generators running side by side, the counter the threads within
    // one. Staying in the same folder keeps the later rename within one file system.
    static std::atomic<unsigned> counter{0};
    fs::path t = file;
    t += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return t;
}

namespace {

void MoveOver(const fs::path& temporary, const fs::path& file) {
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace

bool Commit(const fs::path& temporary, const fs::path& file) {
    // A temporary file too large for ReadSmall skips the comparison and is simply moved.
    if (std::optional<std::string> made = ReadSmall(temporary); made && Holds(file, *made)) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return false;
    }
    MoveOver(temporary, file);
    return true;
}

bool WriteFile(const fs::path& file, std::string_view bytes) {
    if (Holds(file, bytes)) return false;
    fs::create_directories(file.parent_path());
    fs::path temporary = TemporaryFor(file);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    MoveOver(temporary, file);
    return true;
}

}  // namespace assetgen
