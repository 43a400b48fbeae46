/*
 * Decides whether a resource path may be written, and writes files so that no half-finished one
 * appears under the final name. ClaimResource looks at what already lies at the path and answers
 * with a target or a reason, using IsGenerated to tell the generator's files by their marker.
 * WriteFile then fills a temporary neighbour and hands it to Commit, which renames it into place
 * or removes it and throws.
 */
#include "AssetFiles.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "content/ResourceRoot.h"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

constexpr std::uintmax_t kLargestGenerated = 16u << 20;  // bytes; anything larger is not ours

// Compares whole path components, so "/a/bc" does not count as inside "/a/b". Canonical forms
// resolve links and "..", and the weak variant accepts a file that does not exist yet.
bool Inside(const fs::path& folder, const fs::path& file) {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(folder, ec), real = fs::weakly_canonical(file, ec);
    if (ec) return false;
    auto [end, _] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return end == root.end();
}

}  // namespace

// A file that is too large or cannot be read counts as not generated, so the doubt falls on the
// side of keeping it.
bool IsGenerated(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec || size > kLargestGenerated) return false;
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    return in && bytes.find(kMarker) != std::string::npos;
}

Claim ClaimResource(const fs::path& folder, std::string_view resourcePath,
                    std::initializer_list<std::string_view> extensions) {
    if (!ts::ResourceRoot::IsWellFormed(resourcePath)) return {{}, "not a resource path"};
    fs::path base = folder / fs::path(resourcePath);
    fs::path ours = base;
    // Appending keeps dots in the name: "take.2" becomes "take.2.wav", where replace_extension
    // would drop the ".2". The list must not be empty.
    ours += *extensions.begin();
    if (!Inside(folder, ours)) return {{}, "leads out of " + folder.string()};

    std::error_code ec;
    std::vector<fs::path> candidates{base};
    for (std::string_view e : extensions) candidates.push_back(fs::path(base) += e);
    for (const fs::path& f : candidates) {
        if (!fs::is_regular_file(f, ec) || (f == ours && IsGenerated(f))) continue;
        // When the file found is `ours` itself, it has just failed the marker test, so it stays.
        if (IsGenerated(ours)) fs::remove(ours, ec);
        return {{}, "kept " + f.lexically_relative(folder).string() + ", which the generator did not write"};
    }
    return {ours, {}};
}

fs::path TemporaryFor(const fs::path& file) {
    // The process id keeps two generators apart, the counter two threads of one.
    static std::atomic<unsigned> counter{0};
    fs::path t = file;
    t += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    return t;
}

void Commit(const fs::path& temporary, const fs::path& file) {
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot write " + file.string());
    }
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    fs::path temporary = TemporaryFor(file);
    {
        // The inner scope closes the stream, and so writes out its buffer, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    Commit(temporary, file);
}

}  // namespace assetgen
