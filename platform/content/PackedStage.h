#pragma once
#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class ArchiveReader;

// A packed stage's limits: far above any real stage, low enough that a hostile archive cannot
// make the program take unbounded memory. A member is inflated whole when read.
inline constexpr uint64_t kMaxPackedFile = uint64_t(256) << 20;  // bytes of one member, inflated
inline constexpr uint64_t kMaxPackedTotal = uint64_t(1) << 30;   // bytes of all members, inflated
inline constexpr size_t kMaxPackedMembers = 65535;
inline constexpr uint64_t kBombRatio = 100;                // inflated to packed, refused above
inline constexpr uint64_t kBombFloor = uint64_t(4) << 20;  // bytes: smaller members may compress well
inline constexpr int kPackFormat = 1;                      // the manifest's format this program writes and reads
inline constexpr std::string_view kManifestName = "manifest.json";

// What a packed stage says about itself.
struct PackManifest {
    int format = kPackFormat;
    std::string name, author, version;         // the stage's
    std::string madeWith;                      // "toystage 0.1.0"
    std::map<std::string, std::string> files;  // every other member: its SHA-256 in hex
    // The order a loader that fetches the members (the browser) best has them in, where the
    // packer was told it: what the first frame reads whole, then what the road uses.
    std::vector<std::string> start, road;
};

// The manifest as the archive holds it: the same manifest, the same bytes.
std::string ManifestText(const PackManifest& manifest);

// A stage packed into one zip archive (docs/packed-stage.md): stage.json, the files it reaches
// and the manifest. Opening one checks all of it before anything runs: each member's name stays
// inside (no "..", absolute path, link or second member of one name), its size within the
// limits, its bytes whole and matching the manifest's hash. A cut-short or damaged archive is
// refused whole. Where files may still be arriving (FileArrival: the browser fills the archive
// as it downloads), only its directory and manifest are checked at the start, and each member
// is checked against its hash as it is read (after waiting for it): one that came damaged or
// cut short is refused then, by its name, and the rest runs.
//
// The files of an open pack are named by its path followed by their names inside
// ("/home/a/demo.toystage/Audio/start.wav"): no file on a disk has such a path, so one name
// serves messages, caches and opening alike, and the resource layer's readers (ReadWholeFile,
// FileProblem) read them as they read a folder's.
class PackedStage {
public:
    ~PackedStage();
    // Null, with `error` (the words that follow the file's name), when it is refused.
    static std::shared_ptr<const PackedStage> Open(const std::filesystem::path& file, std::string& error);
    // The same from bytes held in memory; `file` names it.
    static std::shared_ptr<const PackedStage> FromBytes(std::string bytes, const std::filesystem::path& file,
                                                        std::string& error);
    // The open pack that `file` names a member of, and that member's name; null when none does.
    static std::shared_ptr<const PackedStage> Containing(const std::filesystem::path& file,
                                                         std::string* member = nullptr);

    const std::filesystem::path& file() const { return file_; }
    const PackManifest& manifest() const { return manifest_; }
    // The member names, manifest included, sorted.
    const std::vector<std::string>& members() const { return names_; }
    bool Has(std::string_view member) const;
    // As FileProblem and ReadWholeFile say it of a file on disk.
    std::string Problem(std::string_view member, uint64_t maxBytes) const;
    // The member whole, and only when its bytes are the ones its manifest's hash names.
    std::string Read(std::string_view member, std::string& bytes, uint64_t maxBytes) const;
    // The member's bytes where they lie, as far as they are read, unchecked (ArchiveReader's).
    std::unique_ptr<std::streambuf> OpenInPlace(std::string_view member) const;

private:
    PackedStage() = default;
    static std::shared_ptr<const PackedStage> Check(std::unique_ptr<ArchiveReader> archive,
                                                    const std::filesystem::path& file, std::string& error);
    std::string CheckMembers();
    std::string CheckManifest();

    std::filesystem::path file_;
    std::unique_ptr<ArchiveReader> archive_;
    std::map<std::string, size_t, std::less<>> index_;  // name: its entry
    std::vector<std::string> names_;
    PackManifest manifest_;
    bool arriving_ = false;  // its members may still be on their way: each checked as read
};

// A content file opened for reading at offsets, for a look at its headers: the file on disk, or
// an open pack's member read where it lies (unchecked: what is used whole goes through Read).
// Null when it cannot be opened.
std::unique_ptr<std::istream> OpenContentStream(const std::filesystem::path& file);
// Whether `file` is a regular file on disk or a member of an open pack.
bool IsContentFile(const std::filesystem::path& file);

}  // namespace ts
