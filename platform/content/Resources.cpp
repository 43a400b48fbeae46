/*
 * Loads assets through one decoder per kind and keeps each outcome under its kind and path. A load
 * asks the cache first, then takes what other threads made ahead, and only then resolves and
 * decodes the file itself. The cache and the queue of asynchronous loads have no lock and belong
 * to one thread; LoadsAhead is the part shared between threads, with a mutex around its results
 * and its own copies of the folder and the decoders.
 */
#include "content/Resources.h"

#include "core/Stage.h"
#include "runtime/Guard.h"
#include "runtime/Log.h"

namespace ts {

Resources* Resources::Of(const Stage& stage) { return stage.service<Resources>(); }

const ResourceRoot* Resources::root() const { return stage_.service<ResourceRoot>(); }

std::shared_ptr<Asset> Resources::LoadKind(std::type_index kind, std::string_view path,
                                           std::initializer_list<std::string_view> extensions) {
    auto key = std::make_pair(kind, std::string(path));
    // A null entry is a hit too, so a failed path is not tried again until Clear. That includes a
    // load made without a root or a decoder: both must be in place before the first load.
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (ahead_)
        if (std::shared_ptr<Asset> made = ahead_->Take(key)) {
            loaded_.push_back(made);
            cache_.emplace(std::move(key), made);
            return made;
        }
    std::shared_ptr<Asset> asset;
    const ResourceRoot* r = root();
    auto decoder = decoders_.find(kind);
    if (r && decoder != decoders_.end()) {
        if (auto file = r->Resolve(path, extensions)) {
            std::string error;
            asset = decoder->second(*file, error);
            if (asset) {
                asset->resourcePath = std::string(path);
                if (asset->name.empty()) asset->name = file->stem().string();
                loaded_.push_back(asset);
            } else {
                Log::Error(file->string() + ": cannot be decoded" + (error.empty() ? "" : ": " + error));
            }
        }
    }
    cache_.emplace(std::move(key), asset);
    return asset;
}

std::string Resources::WhyMissing(std::string_view path, std::initializer_list<std::string_view> extensions) const {
    std::string why = "not found";
    // Nothing about the failed load was kept, so the path is resolved again; if that finds a file,
    // decoding is given as the reason.
    if (const ResourceRoot* r = root()) why = r->Resolve(path, extensions, &why) ? "cannot be decoded" : why;
    return why;
}

Resources& Resources::Install(Stage& stage) {
    // A second call returns here, so the phase and unload callbacks are registered once per stage.
    if (Resources* existing = Of(stage)) return *existing;
    Resources& r = stage.SetService(std::make_unique<Resources>(stage));
    stage.OnPhase(FramePhase::input, [&r] { r.Tick(); });
    stage.OnUnload([&r] { r.Clear(); });
    return r;
}

void Resources::Tick() {
    if (async_.empty()) return;
    // Without this clear the swap would put the callbacks of the last run back into the queue, and
    // they would run again.
    asyncRunning_.clear();
    asyncRunning_.swap(async_);  // loads asked for by these callbacks report next frame
    for (auto& f : asyncRunning_) Guarded(nullptr, "asynchronous load", f);
}

std::shared_ptr<LoadsAhead> Resources::loadsAhead() const {
    if (!ahead_)
        if (const ResourceRoot* r = root()) ahead_ = std::make_shared<LoadsAhead>(*r, decoders_);
    return ahead_;
}

void Resources::Clear() {
    // Threads may still share this object after the reset; closing it first drops what they made
    // and makes them discard what they finish later.
    if (ahead_) ahead_->Close();
    ahead_.reset();
    cache_.clear();
    loaded_.clear();
    async_.clear();
}

void Resources::Adopt(Resources& other) {
    // Where both caches have a key, merge keeps the entry here, even a null one, and the clear
    // below drops the other's.
    cache_.merge(other.cache_);
    other.cache_.clear();
    loaded_.insert(loaded_.end(), other.loaded_.begin(), other.loaded_.end());
    other.loaded_.clear();
}

bool LoadsAhead::MakeKind(std::type_index kind, const std::string& path,
                          std::initializer_list<std::string_view> extensions) {
    auto decoder = decoders_.find(kind);
    if (decoder == decoders_.end()) return false;
    const std::optional<std::filesystem::path> file = root_.Resolve(path, extensions);
    if (!file) return false;
    std::string error;
    std::shared_ptr<Asset> asset = decoder->second(*file, error);
    if (!asset) return false;
    asset->resourcePath = path;
    if (asset->name.empty()) asset->name = file->stem().string();
    // The lock is taken only after decoding, so a slow decode does not hold up Take on the frame
    // thread. If two threads made the same path, the first asset stays.
    std::lock_guard lock(mutex_);
    if (!closed_) made_.try_emplace(std::make_pair(kind, path), std::move(asset));
    return !closed_;
}

std::shared_ptr<Asset> LoadsAhead::Take(const std::pair<std::type_index, std::string>& key) {
    std::lock_guard lock(mutex_);
    auto it = made_.find(key);
    if (it == made_.end()) return nullptr;
    std::shared_ptr<Asset> asset = std::move(it->second);
    made_.erase(it);
    return asset;
}

void LoadsAhead::Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    made_.clear();
}

}  // namespace ts
