#pragma once
#include <cstdint>
#include <filesystem>
#include <map>

namespace ts {

// Notices that a stage's files changed on disk, by looking at them every so often (portable,
// and cheap: one directory walk and a stat of each file). The files are stage.json and every
// file in the stage folder a resource path can name (pictures, sounds, videos, controllers,
// materials), so that a file added where a path looked for it counts too. A change is reported
// once it has settled: two looks in a row saw the same files, so a save in progress is waited
// out; one that is still incomplete then fails to load and the next save is seen as a change.
class StageWatch {
public:
    explicit StageWatch(std::filesystem::path folder, double interval = kInterval);

    // True when the files differ from the ones last taken and have settled. `now` is in
    // seconds of any steady clock; the files are looked at once `interval` has passed.
    bool Changed(double now);
    // Of what Changed found, before Take: nothing but stage.json changed.
    bool OnlyStageFileChanged() const;
    // The files as they are now are the ones loaded (or tried): Changed waits for the next change.
    void Take();

    static constexpr double kInterval = 0.1;  // seconds between looks

private:
    struct Stamp {
        int64_t modified = 0;  // nanoseconds
        uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    using Files = std::map<std::filesystem::path, Stamp>;
    Files Look() const;

    std::filesystem::path folder_;
    double interval_;
    double lastLook_ = -1e300;
    Files seen_, taken_;
};

}  // namespace ts
