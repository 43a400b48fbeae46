/*
 * Polls a folder and compares what it finds with two remembered looks: seen_, the latest, and
 * taken_, the one last accepted by Take. Look maps each watched file to its size and time, Changed
 * compares the maps, and OnlyStageFileChanged then tells what kind of change it was. The caller
 * ends with Take, or the same change is reported again at the next look.
 */
#include "authoring/StageWatch.h"

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "anim/AnimatorController.h"
#include "audio/AudioClip.h"
#include "render/Material.h"
#include "render/Sprite.h"
#include "video/VideoClip.h"

namespace fs = std::filesystem;

namespace ts {
namespace {

// A stage folder of assets is hundreds of files; a walk stops here rather than crawl a tree
// that is not one.
constexpr size_t kMostFiles = 20000;

bool Watched(const fs::path& file) {
    if (file.filename() == "stage.json") return true;
    const std::string name = file.filename().string();
    const std::array lists = {Sprite::Extensions(),   AudioClip::Extensions(),         VideoClip::Extensions(),
                              Material::Extensions(), AnimatorController::Extensions()};
    for (const auto& list : lists)
        for (std::string_view ext : list)
            if (name.size() > ext.size() && name.ends_with(ext)) return true;
    return false;
}

}  // namespace

StageWatch::StageWatch(fs::path folder, double interval) : folder_(std::move(folder)), interval_(interval) {
    taken_ = seen_ = Look();
}

StageWatch::Files StageWatch::Look() const {
    Files files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end && files.size() < kMostFiles; it.increment(ec)) {
        std::error_code fileError;  // a file gone while walking is simply not there
        if (!it->is_regular_file(fileError) || !Watched(it->path())) continue;
        Stamp s;
        s.size = it->file_size(fileError);
        const auto modified = it->last_write_time(fileError).time_since_epoch();
        s.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified).count();
        if (!fileError) files.emplace(it->path(), s);
    }
    return files;
}

bool StageWatch::Changed(double now) {
    if (now - lastLook_ < interval_) return false;
    lastLook_ = now;
    Files files = Look();
    // A save that turns A into B gives false at the first look that sees B, as seen_ is still A,
    // and true at the next if B has not moved on.
    const bool settled = files == seen_;
    seen_ = std::move(files);
    return settled && seen_ != taken_;
}

bool StageWatch::OnlyStageFileChanged() const {
    const auto others = [this](const Files& files) {
        Files rest = files;
        rest.erase(folder_ / "stage.json");
        return rest;
    };
    return others(seen_) == others(taken_);
}

// Copies the last look without making a new one, so a change on disk since then is still noticed.
void StageWatch::Take() { taken_ = seen_; }

}  // namespace ts
