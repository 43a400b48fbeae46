/*
 * Turns a stage folder into one archive and back. Packing gathers the files a stage may use,
 * hashes them into a manifest that goes first, and writes the archive only after the stage's check
 * and the layout check on each requested screen have passed, so a stage that is turned down gets
 * no output file. Unpacking writes the members of an opened archive into a new or empty folder and
 * leaves the manifest out, since packing makes it afresh from the files.
 */
#include "authoring/Pack.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "anim/AnimatorController.h"
#include "audio/AudioClip.h"
#include "authoring/Check.h"
#include "authoring/LayoutCheck.h"
#include "content/AtomicWrite.h"
#include "content/FileCheck.h"
#include "content/PackedStage.h"
#include "content/ResourceRoot.h"
#include "content/Sha256.h"
#include "reflect/JsonText.h"
#include "render/Material.h"
#include "render/Sprite.h"
#include "video/VideoClip.h"

namespace fs = std::filesystem;

namespace ts {
namespace {

// The size test comes first: for a name shorter than the ending the subtraction would wrap around
// and compare would throw.
bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A file the loader can read as an asset of some kind: its name ends as one of theirs.
bool OfAssetKind(std::string_view name) {
    for (auto kinds : {AudioClip::Extensions(), VideoClip::Extensions(), Sprite::Extensions(), Material::Extensions(),
                       AnimatorController::Extensions()})
        for (std::string_view ext : kinds)
            if (EndsWith(name, ext)) return true;
    return false;
}

// Takes a non-empty name. A dot hides a name at its front or after a slash, so "art/.cache/a.png"
// is hidden and "art/a.png" is not.
bool Hidden(std::string_view name) { return name.front() == '.' || name.find("/.") != std::string_view::npos; }

// Text and sound deflate well; pictures and videos are compressed already.
bool Compresses(std::string_view name) { return EndsWith(name, ".json") || EndsWith(name, ".wav"); }

// The stage's "about", where stage.json has one; the folder's name else.
void About(const fs::path& folder, const std::string& stageText, PackManifest& m) {
    // Set before parsing, so that an early return, or an "about" without a string "name", leaves
    // the folder's name standing.
    m.name = folder.filename().string();
    nlohmann::json j;
    std::string error;
    if (!ParseJson(stageText, j, error) || !j.is_object() || !j.contains("about") || !j["about"].is_object()) return;
    const nlohmann::json& about = j["about"];
    for (auto [key, out] : {std::pair{"name", &m.name}, {"author", &m.author}, {"version", &m.version}})
        if (about.contains(key) && about[key].is_string()) *out = about[key].get<std::string>();
}

// A road order's sections as member names: each resource path names the member it resolves
// to (its name without the extension); paths of no member are passed over.
void Order(const std::string& text, const std::vector<ArchiveInput>& files, PackManifest& m) {
    std::map<std::string, std::string, std::less<>> byPath;
    // "art/car.png" is entered as "art/car". emplace keeps the first of two members that differ
    // only in extension, so the order of `files` decides which one a path names.
    for (const ArchiveInput& f : files) byPath.emplace(fs::path(f.name).replace_extension().generic_string(), f.name);
    // Null until a heading is read: paths above the first heading are dropped.
    std::vector<std::string>* section = nullptr;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // On a blank line find_first_not_of gives npos and everything is erased; in the next step
        // npos + 1 is 0, which is valid on an empty line too. That step also takes the '\r' of
        // CRLF line ends.
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        if (line == "[first frame]")
            section = &m.start;
        else if (line == "[road]")
            section = &m.road;
        else if (auto member = byPath.find(line); section && member != byPath.end())
            section->push_back(member->second);
    }
}

}  // namespace

std::vector<ArchiveInput> PackedFiles(const std::string& folder, const std::string& madeWith, std::string& error,
                                      const std::string& order) {
    const ResourceRoot root(folder);
    std::vector<ArchiveInput> files;
    for (const std::string& name : root.Files()) {
        if (name != "stage.json" && (!OfAssetKind(name) || Hidden(name))) continue;
        // A manifest lying in the folder would otherwise become a second member with the name of
        // the one made below.
        if (name == kManifestName) continue;
        std::string why;
        if (!root.Resolve(name, {}, &why)) continue;  // a link that leads out
        ArchiveInput file{name, {}, Compresses(name)};
        if (std::string problem = ReadWholeFile(root.folder() / name, file.bytes, kMaxPackedFile); !problem.empty()) {
            error = (root.folder() / name).string() + ": " + problem;
            return {};
        }
        files.push_back(std::move(file));
    }
    PackManifest manifest;
    manifest.madeWith = madeWith;
    for (const ArchiveInput& f : files) {
        manifest.files.emplace(f.name, Sha256Hex(f.bytes));
        if (f.name == "stage.json") About(root.folder(), f.bytes, manifest);
    }
    Order(order, files, manifest);
    // The manifest cannot hold its own hash, so it joins the list only now, after the others are
    // hashed and ordered. It also means that a successful result is never empty, which is how Pack
    // tells success from failure.
    files.insert(files.begin(), ArchiveInput{std::string(kManifestName), ManifestText(manifest), true});
    return files;
}

int Pack(const Options& o) {
    std::error_code ec;
    if (!fs::is_directory(o.stageDir, ec)) {
        std::fprintf(stderr, "toystage: pack takes a stage folder; %s is not one\n", o.stageDir.c_str());
        return kExitBadUsage;
    }
    std::vector<Problem> problems;
    std::string error;
    // False means that the check itself could not be done; what it found wrong comes back in
    // `problems`, where only the level "error" stops the pack.
    if (!CheckStage(o, problems, error)) {
        std::fprintf(stderr, "toystage: %s\n", error.c_str());
        return kExitFailed;
    }
    for (const Problem& p : problems) std::fprintf(stderr, "%s\n", ProblemLine(p).c_str());
    if (std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.level == "error"; })) {
        std::fprintf(stderr, "toystage: %s in %s; a stage with errors is not packed\n", ProblemCount(problems).c_str(),
                     o.stageDir.c_str());
        return kExitFailed;
    }
    // A control a finger cannot use is a fault of the stage as much as a broken file.
    std::vector<LayoutProblem> layout;
    for (const LayoutScreen& screen : o.layoutScreens)
        if (!CheckLayout(o, screen, layout, error)) {
            std::fprintf(stderr, "toystage: %s\n", error.c_str());
            return kExitFailed;
        }
    for (const LayoutProblem& p : layout) std::fprintf(stderr, "%s\n", LayoutProblemLine(p).c_str());
    if (!layout.empty()) {
        std::fprintf(stderr,
                     "toystage: %zu controls a finger cannot use (check --layout) in %s; the stage is not packed\n",
                     layout.size(), o.stageDir.c_str());
        return kExitFailed;
    }
    std::string order;
    if (!o.packOrder.empty()) {
        if (std::string problem = ReadWholeFile(o.packOrder, order); !problem.empty()) {
            std::fprintf(stderr, "toystage: %s: %s\n", o.packOrder.c_str(), problem.c_str());
            return kExitFailed;
        }
    }
    std::vector<ArchiveInput> files =
        PackedFiles(o.stageDir, std::string("toystage ") + TOYSTAGE_VERSION, error, order);
    std::string archive;
    // The order of the tests matters: on an empty list `error` already holds PackedFiles' message,
    // and WriteArchive, whose result would replace it, is not run.
    if (files.empty() || !(error = WriteArchive(files, archive)).empty()) {
        std::fprintf(stderr, "toystage: %s\n", error.c_str());
        return kExitFailed;
    }
    const std::string out =
        o.output.empty() ? ResourceRoot(o.stageDir).folder().filename().string() + ".toystage" : o.output;
    if (!WriteAtomically(fs::absolute(out), archive, error, 0644)) {
        std::fprintf(stderr, "toystage: %s cannot be written: %s\n", out.c_str(), error.c_str());
        return kExitFailed;
    }
    // The count includes the manifest, so Unpack reports one file fewer for the same archive. An
    // archive of 3145728 bytes prints as 3.0 MiB.
    std::printf("%s: %zu files, %.1f MiB\n", out.c_str(), files.size(), double(archive.size()) / (1 << 20));
    return kExitOk;
}

int Unpack(const Options& o) {
    std::string error;
    // For this command `stageDir` holds the archive's path and `output` the folder to fill.
    const std::shared_ptr<const PackedStage> pack = PackedStage::Open(o.stageDir, error);
    if (!pack) {
        std::fprintf(stderr, "toystage: %s: %s\n", o.stageDir.c_str(), error.c_str());
        return kExitFailed;
    }
    const fs::path dir = o.output;
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling one counts as being there and is
    // refused; is_directory does follow, so a link to an empty folder is accepted.
    if (fs::exists(fs::symlink_status(dir, ec)) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
        std::fprintf(stderr, "toystage: %s is there and not an empty folder; unpack into a new one\n", dir.c_str());
        return kExitFailed;
    }
    size_t n = 0;
    for (const std::string& name : pack->members()) {
        if (name == kManifestName) continue;
        std::string bytes;
        const fs::path file = dir / name;  // every name was found well-formed: it stays inside
        if (std::string problem = pack->Read(name, bytes, kMaxPackedFile); !problem.empty())
            error = name + ": " + problem;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // The flush pushes buffered bytes out while a failure, such as a full disk, can still be
        // seen; the stream's destructor would swallow it. The leading test keeps a read error from
        // being replaced.
        if (error.empty() && !(out.write(bytes.data(), std::streamsize(bytes.size())) && out.flush()))
            error = file.string() + " cannot be written";
        if (!error.empty()) {
            std::fprintf(stderr, "toystage: %s\n", error.c_str());
            return kExitFailed;
        }
        ++n;
    }
    std::printf("%s: %zu files from %s\n", dir.c_str(), n, o.stageDir.c_str());
    return kExitOk;
}

}  // namespace ts
