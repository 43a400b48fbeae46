#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "content/Asset.h"
#include "content/ResourceRoot.h"

namespace ts {

class Stage;

// Turns one file into an asset of one kind. Backends register theirs (the null backend
// parses headers; the real one decodes). `error` explains a failure.
template <class T>
using AssetDecoder = std::function<std::shared_ptr<T>(const std::filesystem::path& file, std::string& error)>;

using ErasedDecoder = std::function<std::shared_ptr<Asset>(const std::filesystem::path&, std::string&)>;

// Loads made ahead on other threads (a look through the stage's folder after its first frame):
// the first Load of such a path takes its asset instead of finding and decoding the file on the
// frame thread. Shared with those threads; Make on any thread.
class LoadsAhead {
public:
    LoadsAhead(ResourceRoot root, std::unordered_map<std::type_index, ErasedDecoder> decoders)
        : root_(std::move(root)), decoders_(std::move(decoders)) {}

    // Finds `path` as Load<T> does, decodes it with T's decoder here and keeps the asset for
    // the first Load<T>(path); false when nothing is found or it does not decode (Load then
    // finds and reports it). Only for files whose decoding says nothing to the log.
    template <class T> bool Make(const std::string& path) {
        return MakeKind(std::type_index(typeid(T)), path, T::Extensions());
    }

private:
    friend class Resources;
    bool MakeKind(std::type_index kind, const std::string& path, std::initializer_list<std::string_view> extensions);
    std::shared_ptr<Asset> Take(const std::pair<std::type_index, std::string>& key);
    void Close();  // the stage is unloaded: what is made after is dropped

    const ResourceRoot root_;
    const std::unordered_map<std::type_index, ErasedDecoder> decoders_;
    std::mutex mutex_;
    bool closed_ = false;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> made_;
};

// Loads assets of a stage by resource path ("Audio/start"), the file extension found by the
// loader. A missing path, or a file of another kind, gives empty without a word; a file that
// fails to decode is reported once with its path and then behaves as missing. Loads are
// cached per path, so every caller of one path shares one asset.
class Resources {
public:
    explicit Resources(Stage& stage) : stage_(stage) {}

    template <class T> void SetDecoder(AssetDecoder<T> decoder) {
        decoders_[std::type_index(typeid(T))] = [d = std::move(decoder)](const std::filesystem::path& f, std::string& e) {
            return std::shared_ptr<Asset>(d(f, e));
        };
    }

    template <class T> std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadKind(std::type_index(typeid(T)), path, T::Extensions()));
    }

    // Why Load<T>(path) gives nothing, for messages: "is malformed: ...", "leads out of the
    // stage folder through a link", "not found" or "cannot be decoded".
    template <class T>
    std::string WhyMissing(std::string_view path) const {
        return WhyMissing(path, T::Extensions());
    }

    // An asynchronous load: `done` turns true on a later frame (never inside LoadAsync), on the
    // frame thread, with `asset` set or empty.
    template <class T> struct Request {
        bool done = false;
        std::shared_ptr<T> asset;
    };
    template <class T> std::shared_ptr<Request<T>> LoadAsync(std::string_view path) {
        auto request = std::make_shared<Request<T>>();
        async_.push_back([this, p = std::string(path), request] {
            request->asset = Load<T>(p);
            request->done = true;
        });
        return request;
    }

    // A stage's resources; null until installed on it.
    static Resources* Of(const Stage& stage);
    // Makes the stage's Resources and has its asynchronous loads complete at the start of frames.
    static Resources& Install(Stage& stage);

    // `f(asset)` for every asset loaded and still in use, in the order they were first loaded.
    template <class F> void ForEachLoaded(F&& f) const {
        for (const std::weak_ptr<Asset>& loaded : loaded_)
            if (std::shared_ptr<Asset> a = loaded.lock()) f(*a);
    }

    // Frame step: completes the asynchronous loads queued before this frame.
    void Tick();
    // Lets go of every asset loaded and drops the loads not completed: the scene is gone, and
    // the files may have changed by the next load.
    void Clear();
    size_t cachedCount() const { return cache_.size(); }
    // The decoders of `other` (the same backend's) for a stage of its own.
    void CopyDecoders(const Resources& other) { decoders_ = other.decoders_; }
    // Takes the assets `other` has loaded (a stage loaded to see that its files are good) as if
    // loaded here.
    void Adopt(Resources& other);
    const ResourceRoot* root() const;
    // For threads to make loads ahead in the stage's folder; null without one. Made on the
    // first ask after the stage was loaded, with the folder and the decoders of then.
    std::shared_ptr<LoadsAhead> loadsAhead() const;

private:
    std::string WhyMissing(std::string_view path, std::initializer_list<std::string_view> extensions) const;
    std::shared_ptr<Asset> LoadKind(std::type_index kind, std::string_view path,
                                    std::initializer_list<std::string_view> extensions);

    Stage& stage_;
    std::unordered_map<std::type_index, ErasedDecoder> decoders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache_;  // failures cached as null
    std::vector<std::weak_ptr<Asset>> loaded_;  // the cache's assets in load order
    std::vector<std::function<void()>> async_, asyncRunning_;
    mutable std::shared_ptr<LoadsAhead> ahead_;
};

}  // namespace ts
