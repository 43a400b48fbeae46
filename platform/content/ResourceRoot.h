#pragma once
#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class PackedStage;

// The folder a stage's resource paths ("Audio/start", "Video/X") live in. A resource path
// never reaches outside it: absolute paths, ".." and links that lead out resolve to nothing.
// The folder may be a packed stage (content/PackedStage.h) open now: its files are then its
// members, named "<pack>/<member>".
class ResourceRoot {
public:
    explicit ResourceRoot(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    // The pack the files are read from; null for a folder.
    const PackedStage* packed() const { return packed_.get(); }
    // The resource paths of every file there, sorted: what a look through the stage ahead walks.
    std::vector<std::string> Files() const;

    // The file for `resourcePath`: the path itself when it names a file, otherwise the first
    // of `extensions` (with their dots, ".wav") that exists. When there is none, `why` (if
    // given) says so: the path is malformed, it leads out of the folder, or nothing is there.
    std::optional<std::filesystem::path> Resolve(std::string_view resourcePath,
                                                 std::initializer_list<std::string_view> extensions = {},
                                                 std::string* why = nullptr) const;

    // Relative, no "..", no empty or "." parts, no backslashes or NULs.
    static bool IsWellFormed(std::string_view resourcePath) { return Malformed(resourcePath).empty(); }
    // What is wrong with the path's form ("it has an empty part: 'a//b'"), or empty.
    static std::string Malformed(std::string_view resourcePath);

private:
    bool Inside(const std::filesystem::path& candidate) const;
    // " (did you mean 'Image/Card/Aegis'?)" when one part of a path that finds nothing is a slip
    // of the keyboard away from a folder or file that is there; empty otherwise.
    std::string Suggest(std::string_view resourcePath, std::initializer_list<std::string_view> extensions) const;
    std::filesystem::path folder_;  // canonical
    // Each suggestion lists a folder: a stage that names thousands of missing files gets the
    // first of them, not a listing each. Copies share the count.
    std::shared_ptr<std::atomic<int>> suggestionsLeft_ = std::make_shared<std::atomic<int>>(256);
    std::shared_ptr<const PackedStage> packed_;
};

}  // namespace ts
