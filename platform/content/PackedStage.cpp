/*
 * Opens a zip archive as a checked set of named members and lets content readers reach them
 * through ordinary paths. Open and FromBytes both end in Check, which runs CheckMembers on the
 * archive's directory and then CheckManifest, which relies on the index built by the first and
 * reads members through Read. A pack that passes joins a mutex-guarded list, where Containing
 * finds it by path. OpenContentStream and IsContentFile ask Containing first and turn to the disk
 * only when no open pack matches. The pack is owned by the shared pointers handed out, not by that
 * list.
 */
#include "content/PackedStage.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <system_error>

#include "content/Archive.h"
#include "content/FileArrival.h"
#include "content/FileCheck.h"
#include "content/ResourceRoot.h"
#include "content/Sha256.h"
#include "reflect/JsonText.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace ts {
namespace {

// Rounds up, so a size just over a limit does not print as the limit: 256 MiB and one byte gives
// "257 MiB".
std::string Mib(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }
std::string TooLarge(uint64_t maxBytes) { return "it is larger than " + std::to_string(maxBytes >> 20) + " MiB"; }

// The packs open now, for the readers that meet one of their files by name.
std::mutex openMutex;
// Weak, so being listed keeps no pack open; entries whose pack is gone are dropped when the next
// one is added.
std::vector<std::weak_ptr<const PackedStage>> openPacks;

// A member's path does not exist on disk, since the pack in its middle is a file, so this needs
// weakly_canonical, which resolves the part that exists and keeps the rest. Both file_ and the
// paths looked up pass through it, so a pack reached through a symbolic link is still matched.
fs::path Canonical(const fs::path& file) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(file, ec);
    return ec ? file.lexically_normal() : c;
}

}  // namespace

// The keys come out in the order set here, and the files in the sorted order of their map. The
// strings must be UTF-8, since dump throws on others.
std::string ManifestText(const PackManifest& m) {
    nlohmann::ordered_json j;
    j["format"] = m.format;
    j["name"] = m.name;
    j["author"] = m.author;
    j["version"] = m.version;
    j["madeWith"] = m.madeWith;
    nlohmann::ordered_json files = nlohmann::ordered_json::object();
    // The map holds bare hex: the prefix is added here and cut off again in CheckManifest.
    for (const auto& [name, hash] : m.files) files[name] = "sha256:" + hash;
    j["files"] = std::move(files);
    if (!m.start.empty()) j["start"] = m.start;
    if (!m.road.empty()) j["road"] = m.road;
    return j.dump(2) + "\n";
}

// Defined here because the header only declares ArchiveReader, and the unique_ptr needs the full
// type to delete it.
PackedStage::~PackedStage() = default;

std::shared_ptr<const PackedStage> PackedStage::Open(const fs::path& file, std::string& error) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    // On failure file_size returns the largest value there is, so ec is tested first; the archive
    // reader is then left to say what is wrong.
    if (!ec && size > kMaxPackedTotal) {
        error = "cannot be read: " + TooLarge(kMaxPackedTotal);
        return nullptr;
    }
    std::unique_ptr<ArchiveReader> archive = ArchiveReader::Open(file, error);
    return archive ? Check(std::move(archive), file, error) : nullptr;
}

std::shared_ptr<const PackedStage> PackedStage::FromBytes(std::string bytes, const fs::path& file, std::string& error) {
    std::unique_ptr<ArchiveReader> archive = ArchiveReader::FromBytes(std::move(bytes), error);
    return archive ? Check(std::move(archive), file, error) : nullptr;
}

std::shared_ptr<const PackedStage> PackedStage::Check(std::unique_ptr<ArchiveReader> archive, const fs::path& file,
                                                      std::string& error) {
    // The constructor is private, which make_shared could not call.
    std::shared_ptr<PackedStage> pack(new PackedStage);
    // file_, archive_ and arriving_ must all be set before the checks: CheckManifest calls Read,
    // which uses the three of them.
    pack->file_ = Canonical(file);
    pack->archive_ = std::move(archive);
    pack->arriving_ = FileArrival::Waits();
    if (error = pack->CheckMembers(); error.empty()) error = pack->CheckManifest();
    if (!error.empty()) return nullptr;
    // Reached only when both checks passed, so Containing never hands out a pack that was refused.
    std::lock_guard lock(openMutex);
    std::erase_if(openPacks, [](const auto& p) { return p.expired(); });
    openPacks.push_back(pack);
    return pack;
}

// Judges the archive by its directory alone and inflates nothing, so the sizes tested are the ones
// the directory states. On the way it fills index_ (name to entry number) and then names_, which
// is sorted because the map is.
std::string PackedStage::CheckMembers() {
    const std::vector<ArchiveEntry>& entries = archive_->entries();
    if (entries.size() > kMaxPackedMembers)
        return "it has " + std::to_string(entries.size()) + " members; a packed stage holds at most " +
               std::to_string(kMaxPackedMembers);
    uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& e = entries[i];
        const std::string who = "the member '" + Printable(e.name) + "'";
        if (e.nameHoldsNul) return who + " has a NUL character in its name";
        // A folder entry such as "Audio/" loses its slash so that its name is judged as "Audio".
        // It passes the same tests as a file but is not put in index_, so it is no member.
        const bool folder = !e.name.empty() && e.name.back() == '/';
        const std::string name = folder ? e.name.substr(0, e.name.size() - 1) : e.name;
        if (std::string problem = ResourceRoot::Malformed(name); !problem.empty())
            return who + " is refused: " + problem;
        if (e.link) return who + " is a link; a packed stage holds files only";
        if (e.encrypted) return who + " is encrypted";
        if (!e.knownMethod) return who + " is compressed in a way that is not read (only stored and deflated are)";
        if (e.size > kMaxPackedFile)
            return who + " inflates to " + Mib(e.size) + "; a member is at most " + Mib(kMaxPackedFile);
        // Dividing the size, rather than multiplying the packed size, cannot overflow. For 8 MiB,
        // 8388608 / 100 is 83886: packed into 83886 bytes it passes, into 83885 it is refused.
        // Members of up to 4 MiB skip this test.
        if (e.size > kBombFloor && e.size / kBombRatio > e.packedSize)
            return who + " inflates " + std::to_string(e.packedSize) + " bytes to " + Mib(e.size) + ", more than " +
                   std::to_string(kBombRatio) + " to 1: refused as an archive bomb";
        // Cannot wrap round: each size added is at most 256 MiB by now, and the sum is tested
        // after every step.
        total += e.size;
        if (total > kMaxPackedTotal) return "its members inflate to more than " + Mib(kMaxPackedTotal) + " in all";
        if (folder) {
            if (e.size) return who + " is a folder that holds bytes";
            continue;
        }
        // emplace leaves the first entry in place and reports false for a second one of the same
        // name.
        if (!index_.emplace(name, i).second) return "two members are named '" + Printable(name) + "'";
    }
    // A name both a file and a folder ("Audio" and "Audio/x.wav") cannot be unpacked.
    for (const auto& [name, i] : index_) {
        names_.push_back(name);
        auto next = index_.upper_bound(name);
        if (next != index_.end() && next->first.size() > name.size() &&
            next->first.compare(0, name.size(), name) == 0 && next->first[name.size()] == '/')
            return "the member '" + Printable(name) + "' is a file and a folder at once";
    }
    if (!Has("stage.json")) return "it holds no stage.json: not a packed stage";
    return {};
}

// Works in a fixed order: the manifest is read and its format judged, then its lists are taken
// over, then members and manifest are compared in both directions. manifest_.files must be full
// before the members are read, since Read looks up their hashes there.
std::string PackedStage::CheckManifest() {
    std::string text, error;
    if (!Has(kManifestName)) return "it holds no " + std::string(kManifestName) + ": not a packed stage";
    if (error = Read(kManifestName, text, kMaxTextFile); !error.empty())
        return std::string(kManifestName) + ": " + error;
    Json j;
    auto bad = [](const std::string& why) { return std::string(kManifestName) + ": " + why; };
    if (!ParseJson(text, j, error)) return bad(error);
    if (!j.is_object()) return bad("expected an object");
    if (!j.contains("format") || !j["format"].is_number_integer()) return bad("/format: expected a whole number");
    manifest_.format = j["format"].get<int>();
    // A missing key is accepted and leaves the field empty; only a value of another type makes
    // this false.
    auto text_of = [&](const char* key, std::string& out) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) return false;
        out = j[key].get<std::string>();
        return true;
    };
    for (auto [key, out] : {std::pair{"name", &manifest_.name},
                            {"author", &manifest_.author},
                            {"version", &manifest_.version},
                            {"madeWith", &manifest_.madeWith}})
        if (!text_of(key, *out)) return bad(std::string("/") + key + ": expected a string");
    // Tested after madeWith, which the message names, and before "files", so a manifest of format
    // 2 is reported as newer and not as malformed.
    if (manifest_.format > kPackFormat)
        return "it is packed in format " + std::to_string(manifest_.format) + " (made with " +
               (manifest_.madeWith.empty() ? std::string("a newer toystage") : Printable(manifest_.madeWith)) +
               "); this toystage reads format " + std::to_string(kPackFormat) + ": open it with a newer one";
    if (manifest_.format < 1) return bad("/format: expected 1 or more");
    if (!j.contains("files") || !j["files"].is_object()) return bad("/files: expected an object");
    for (auto& [name, hash] : j["files"].items()) {
        if (!hash.is_string() || hash.get<std::string>().rfind("sha256:", 0) != 0)
            return bad("/files/" + PointerStep(name) + ": expected \"sha256:\" and a hash");
        // Drops the seven characters of "sha256:". The rest is not checked for form here; text
        // that is no hash simply fails the comparison in Read.
        manifest_.files.emplace(name, hash.get<std::string>().substr(7));
    }
    // Both lists are optional, and their names are not looked up in index_, so whoever follows
    // them may meet one that is no member.
    for (auto [key, out] : {std::pair{"start", &manifest_.start}, {"road", &manifest_.road}}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_array()) return bad(std::string("/") + key + ": expected a list of member names");
        for (const Json& name : j[key]) {
            if (!name.is_string()) return bad(std::string("/") + key + ": expected a list of member names");
            out->push_back(name.get<std::string>());
        }
    }
    for (const std::string& name : names_) {
        if (name == kManifestName) continue;
        if (!manifest_.files.count(name)) return "the member '" + Printable(name) + "' is not in its manifest";
        // Members still arriving are checked as each is read.
        std::string bytes;
        // The comma expression reads only when nothing is still arriving. Opening a complete pack
        // therefore inflates and hashes each member once, and the bytes are then dropped.
        if (!arriving_ && (error = Read(name, bytes, kMaxPackedFile), !error.empty()))
            return Printable(name) + ": " + error;
    }
    for (const auto& [name, hash] : manifest_.files)
        if (!Has(name)) return "its manifest lists '" + Printable(name) + "', which it does not hold";
    return {};
}

std::shared_ptr<const PackedStage> PackedStage::Containing(const fs::path& file, std::string* member) {
    // Takes strong references under the lock and compares afterwards, so the file system calls in
    // Canonical do not hold up other threads, and no pack closes during the search.
    std::vector<std::shared_ptr<const PackedStage>> packs;
    {
        std::lock_guard lock(openMutex);
        for (const auto& weak : openPacks)
            if (auto p = weak.lock()) packs.push_back(std::move(p));
    }
    if (packs.empty()) return nullptr;
    // The path is tried as given before its resolved form, against every open pack.
    for (const fs::path& name : {file, Canonical(file)}) {
        const std::string text = name.generic_string();
        for (const auto& p : packs) {
            // The closing slash keeps "/a/demo.toystage2/x" from matching "/a/demo.toystage". The
            // pack's own path does not match either, as the text must be longer than the prefix.
            // The member name is not looked up: a path to a missing member still finds its pack.
            const std::string prefix = p->file_.generic_string() + "/";
            if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0) {
                if (member) *member = text.substr(prefix.size());
                return p;
            }
        }
    }
    return nullptr;
}

// False for a folder, since index_ holds files only.
bool PackedStage::Has(std::string_view member) const { return index_.find(member) != index_.end(); }

std::string PackedStage::Problem(std::string_view member, uint64_t maxBytes) const {
    auto it = index_.find(member);
    if (it == index_.end()) {
        // Folders are recognised by what lies in them: for "Audio", the first name not below
        // "Audio/" is looked up, and "Audio/start.wav" shows that the folder exists. One without
        // files counts as no such file.
        const std::string folder = std::string(member) + "/";
        auto next = index_.lower_bound(folder);
        return next != index_.end() && next->first.rfind(folder, 0) == 0 ? "it is a folder" : "there is no such file";
    }
    if (archive_->entries()[it->second].size > maxBytes) return TooLarge(maxBytes);
    return {};
}

std::string PackedStage::Read(std::string_view member, std::string& bytes, uint64_t maxBytes) const {
    bytes.clear();
    if (std::string problem = Problem(member, maxBytes); !problem.empty()) return "cannot be read: " + problem;
    // Waits only after Problem has passed, as that needs nothing but the directory. Inflating
    // earlier could meet bytes that have not come yet.
    if (arriving_) FileArrival::AwaitWhole(file_ / std::string(member));
    // Problem came back empty, so the member is in index_ and find cannot return end().
    if (std::string error = archive_->Read(index_.find(member)->second, bytes); !error.empty())
        return "cannot be read: " + error;
    // The manifest cannot list its own hash, and it is read before manifest_.files is filled.
    if (member == kManifestName) return {};
    // Whatever the archive's own checksums say, what runs is what the manifest names.
    if (auto listed = manifest_.files.find(std::string(member));
        listed == manifest_.files.end() || Sha256Hex(bytes) != listed->second) {
        bytes.clear();
        return "its bytes do not match the hash its manifest gives (the archive is damaged, or it came cut short)";
    }
    return {};
}

std::unique_ptr<std::streambuf> PackedStage::OpenInPlace(std::string_view member) const {
    auto it = index_.find(member);
    return it == index_.end() ? nullptr : archive_->OpenInPlace(it->second);
}

std::unique_ptr<std::istream> OpenContentStream(const fs::path& file) {
    std::string member;
    if (auto pack = PackedStage::Containing(file, &member)) {
        // The pack stays open while the stream reads from it.
        struct InPlace : std::istream {
            // The istream base is built first, so b.get() is taken while b still owns the buffer;
            // the move into the member comes after.
            InPlace(std::shared_ptr<const PackedStage> p, std::unique_ptr<std::streambuf> b)
                : std::istream(b.get()), pack(std::move(p)), buffer(std::move(b)) {}
            // Declared before buffer, so it is destroyed after it: the buffer goes while the pack
            // it reads from is still open.
            std::shared_ptr<const PackedStage> pack;
            std::unique_ptr<std::streambuf> buffer;
        };
        std::unique_ptr<std::streambuf> buffer = pack->OpenInPlace(member);
        if (!buffer) return nullptr;
        return std::make_unique<InPlace>(std::move(pack), std::move(buffer));
    }
    auto in = std::make_unique<std::ifstream>(file, std::ios::binary);
    if (!*in) return nullptr;
    return in;
}

bool IsContentFile(const fs::path& file) {
    std::string member;
    // Once a path lies in an open pack, the pack's answer is final and the disk is not asked.
    if (auto pack = PackedStage::Containing(file, &member)) return pack->Has(member);
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

}  // namespace ts
