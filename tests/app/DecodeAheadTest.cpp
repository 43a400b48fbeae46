// Decoding ahead on threads: what the frame thread takes is what it would have decoded itself,
// it waits only for a file a thread is at, and what no thread started is left to it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <thread>

#include "MediaFiles.h"
#include "authoring/StageReload.h"
#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/DecodeAhead.h"
#include "backends/sdl/FfmpegDecoder.h"
#include "backends/sdl/FileSprite.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SoundStream.h"
#include "content/Resources.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"

namespace ts {
namespace {

using test::TempFolder;

struct Number : DecodeAhead::Decoded {
    explicit Number(int v, size_t size = 0) : value(v) { bytes = size; }
    int value;
};

// A job that waits for `release` once it has started.
DecodeAhead::Job Held(std::atomic<bool>& started, std::shared_future<void> release, int value) {
    return [&started, release, value] {
        started = true;
        release.wait();
        return std::make_unique<Number>(value);
    };
}

void WaitFor(const std::atomic<bool>& flag) {
    while (!flag) std::this_thread::yield();
}

// Returns once each of the `threads` of `ahead` is past what was added before.
void Drain(DecodeAhead& ahead, int threads = DecodeAhead::DefaultThreads()) {
    auto all = std::make_shared<std::latch>(threads);  // a thread may leave its wait after this returns
    for (int i = 0; i < threads; ++i) ahead.Post([all] { all->arrive_and_wait(); });
    all->wait();
}

// The real backend, headless, on a stage folder, run to the frame that queues the stage's files
// for the threads; what is logged from its first frame on.
struct QueuedStage {
    Stage stage;
    std::unique_ptr<SdlBackend> backend;
    LogCapture log;

    void Start(const std::filesystem::path& folder) {
        SdlOptions options;
        options.headless = true;
        options.width = 64, options.height = 64;
        std::string error;
        backend = SdlBackend::Start(stage, options, error);
        ASSERT_TRUE(backend) << error;
        ASSERT_TRUE(LoadStage(stage, folder).loaded);
        log.Clear();
        stage.Play();
        RunToQueue();
    }
    void RunToQueue() {
        for (int i = 0; i < 2; ++i) stage.RunFrame(Stage::kFixedStep);
    }
};

TEST(DecodeAhead, TheFrameThreadWaitsForTheFileAThreadIsAtAndDecodesWhatNoneStarted) {
    std::promise<void> release;
    std::atomic<bool> started = false;
    std::atomic<int> laterRuns = 0;
    auto ahead = std::make_unique<DecodeAhead>(1, 1 << 20);
    ahead->Add({{"held", Held(started, release.get_future().share(), 7)}});
    ahead->Add({{"later", [&] { return ++laterRuns, std::make_unique<Number>(8); }}});
    WaitFor(started);
    EXPECT_FALSE(ahead->Take<Number>("later"));  // queued behind "held": the caller's now
    EXPECT_FALSE(ahead->Take<Number>("never added"));
    ahead->Add({{"never added", [&] { return ++laterRuns, std::make_unique<Number>(9); }}});  // decoded already

    std::unique_ptr<Number> held;
    std::thread frame([&] { held = ahead->Take<Number>("held"); });
    release.set_value();
    frame.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->value, 7);
    EXPECT_FALSE(ahead->Take<Number>("held"));  // taken once
    EXPECT_FALSE(ahead->Take<Number>("held"));
    ahead.reset();
    EXPECT_EQ(laterRuns, 0);
}

TEST(DecodeAhead, FilesDecodeOnceInTheirOrderWhileTheBudgetIsNotHeld) {
    std::vector<int> order;
    auto ahead = std::make_unique<DecodeAhead>(1, 10);
    const auto job = [&](int v) -> DecodeAhead::Job {
        return [&order, v] { return order.push_back(v), std::make_unique<Number>(v, 6); };
    };
    ahead->Add({{"a", job(1)}, {"b", job(2)}, {"a", job(3)}, {"known", nullptr}, {"c", job(4)}});
    ahead->Add({{"b", job(5)}, {"known", job(6)}});
    Drain(*ahead, 1);
    EXPECT_EQ(ahead->Take<Number>("a")->value, 1);
    EXPECT_EQ(ahead->Take<Number>("b")->value, 2);  // 12 bytes were held: over the budget of 10
    EXPECT_FALSE(ahead->Take<Number>("known"));
    EXPECT_FALSE(ahead->Take<Number>("c"));
    // What was taken is held no more: the next files decode, until the budget is held again.
    ahead->Add({{"d", job(7)}, {"e", job(8)}, {"f", job(9)}});
    Drain(*ahead, 1);
    EXPECT_FALSE(ahead->Take<Number>("f"));
    EXPECT_EQ(ahead->Take<Number>("e")->value, 8);
    ahead.reset();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 7, 8}));
}

// A stage loaded again may have changed its files: nothing decoded before is handed out after.
TEST(DecodeAhead, WhatWasDecodedBeforeAReloadIsForgotten) {
    std::promise<void> release;
    std::atomic<bool> started = false;
    DecodeAhead ahead(1, 1 << 20);
    ahead.Add({{"done", [] { return std::make_unique<Number>(1); }}});
    ahead.Add({{"running", Held(started, release.get_future().share(), 2)},
               {"queued", [] { return std::make_unique<Number>(3); }}});
    WaitFor(started);
    ahead.Forget();
    EXPECT_FALSE(ahead.Take<Number>("running"));  // without waiting for it
    EXPECT_FALSE(ahead.Take<Number>("queued"));
    release.set_value();
    ahead.Add({{"done", [] { return std::make_unique<Number>(4); }}});
    Drain(ahead, 1);
    EXPECT_EQ(ahead.Take<Number>("done")->value, 4);
}

// Ending a video decoder joins its thread: that comes before the pictures still queued.
TEST(DecodeAhead, ATaskPostedFirstRunsBeforeWhatIsQueued) {
    std::promise<void> release;
    std::atomic<bool> started = false;
    std::vector<int> order;
    DecodeAhead ahead(1, 1 << 20);
    ahead.Add({{"held", Held(started, release.get_future().share(), 0)}});
    WaitFor(started);
    ahead.Add({{"a", [&] { return order.push_back(1), std::make_unique<Number>(1); }}});
    ahead.Post([&] { order.push_back(2); });
    ahead.Post([&] { order.push_back(3); }, true);
    release.set_value();
    Drain(ahead, 1);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

// The real backend on a small stage: pictures and sounds named by the stage file and those only
// in its folder decoded ahead, what the first frame drew not again, and what must not be (long
// sounds, compressed ones, pictures too large, links out of the folder) left to first use.
TEST(DecodeAhead, TheStagesPicturesAndShortWavSoundsAreDecodedAsTheFrameThreadWouldHave) {
    TempFolder dir, outside;
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}] },
        { "name": "Shown", "components": [{"type": "SpriteRenderer", "sprite": "Image/shown"}] },
        { "name": "Later", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "Image/later"}] },
        { "name": "Cut", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "Image/cut"}] },
        { "name": "Speaker", "components": [{"type": "AudioSource", "clip": "Audio/named"}] } ] })");
    test::WritePng(dir.path() / "Image/shown.png", 8, 8, {1, 0, 0, 1});
    test::WritePng(dir.path() / "Image/later.png", 16, 8, {0, 1, 0, 0.5f});
    test::WritePng(dir.path() / "Image/cut.png", 64, 64, {0, 0, 1, 1});
    std::filesystem::resize_file(dir.path() / "Image/cut.png", 60);  // the header reads, the pixels do not
    // A header that claims 60000 x 60000 pixels.
    dir.Write("Image/huge.png",
              std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60", 24) + std::string(5, '\0'));
    test::WritePng(outside.path() / "away.png", 4, 4, {1, 1, 1, 1});
    std::filesystem::create_symlink(outside.path() / "away.png", dir.path() / "Image/away.png");
    test::WriteWav(dir.path() / "Audio/named.wav", 0.1, 0.2, 22050);
    test::WriteWav(dir.path() / "Audio/unnamed.wav", 0, 0.3);
    test::WriteWav(dir.path() / "Audio/long.wav", 0, 10.5, 8000);
    test::MediaSpec sound;
    ASSERT_EQ(test::WriteMedia(dir.path() / "Audio/short.ogg", sound), "");

    QueuedStage run;
    ASSERT_NO_FATAL_FAILURE(run.Start(dir.path()));
    Stage& stage = run.stage;
    const LogCapture& log = run.log;
    auto later = std::dynamic_pointer_cast<FileSprite>(Resources::Of(stage)->Load<Sprite>("Image/later"));
    ASSERT_TRUE(later);
    std::shared_ptr<DecodeAhead> ahead = later->ahead.lock();
    ASSERT_TRUE(ahead);
    Drain(*ahead);  // through the loaded files and the look through the folder
    Drain(*ahead);  // through what that look found

    const auto file = [&](const char* name) { return (dir.path() / name).string(); };
    for (const char* name : {"Image/shown.png", "Image/huge.png", "Image/away.png"})
        EXPECT_FALSE(ahead->Take<PicturePixels>(file(name))) << name;
    for (const char* name : {"Audio/long.wav", "Audio/short.ogg"})
        EXPECT_FALSE(ahead->Take<DecodedSound>(file(name))) << name;
    EXPECT_TRUE(ahead->Take<OpenedSound>(StreamClip::AheadName(file("Audio/long.wav"), 0)));  // streamed
    for (const char* name : {"Audio/named.wav", "Audio/unnamed.wav"}) {
        std::unique_ptr<DecodedSound> taken = ahead->Take<DecodedSound>(file(name));
        ASSERT_TRUE(taken) << name;
        EXPECT_TRUE(taken->ok) << name;
        EXPECT_EQ(taken->samples, DecodeSound(file(name))->samples) << name;
    }
    std::unique_ptr<PicturePixels> cut = DecodePicture(file("Image/cut.png"));
    ASSERT_FALSE(cut->surface);

    // Shown now, from what was decoded ahead; the broken one reported as on first use, once.
    stage.Find("Later")->SetActive(true);
    stage.Find("Cut")->SetActive(true);
    for (int i = 0; i < 3; ++i) stage.RunFrame(Stage::kFixedStep);
    EXPECT_TRUE(later->decoded());
    EXPECT_FALSE(ahead->Take<PicturePixels>(file("Image/later.png")));  // taken by the draw
    EXPECT_EQ(log.Count(LogLevel::error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::error, file("Image/cut.png") + ": cannot be decoded: " + cut->error));
}

// A long sound's file opened for its next playing, and a video named only as the stage runs
// probed, both on the threads: gone or spoilt afterwards, each still plays or loads as it would
// have; a broken video is reported once with its path when it is named, as on first use.
TEST(DecodeAhead, LongSoundsAreOpenedAndVideosProbedBeforeTheirFirstUse) {
    TempFolder dir;
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}] } ] })");
    test::MediaSpec music;
    music.soundSeconds = 11;
    ASSERT_EQ(test::WriteMedia(dir.path() / "Audio/music.ogg", music), "");
    test::MediaSpec video;
    video.frames = 6;
    ASSERT_EQ(test::WriteMedia(dir.path() / "Video/clip.mp4", video), "");
    dir.Write("Video/broken.mp4", "not a video");
    const auto file = [&](const char* name) { return dir.path() / name; };
    std::string probeError;
    const std::shared_ptr<VideoClip> probed = ProbeVideoFile(file("Video/clip.mp4"), probeError);
    ASSERT_TRUE(probed) << probeError;
    ASSERT_FALSE(ProbeVideoFile(file("Video/broken.mp4"), probeError));

    QueuedStage run;
    ASSERT_NO_FATAL_FAILURE(run.Start(dir.path()));
    const LogCapture& log = run.log;
    Resources& resources = *Resources::Of(run.stage);
    auto clip = std::dynamic_pointer_cast<const StreamClip>(resources.Load<AudioClip>("Audio/music"));
    ASSERT_TRUE(clip);
    std::shared_ptr<DecodeAhead> ahead = clip->ahead.lock();
    ASSERT_TRUE(ahead);
    Drain(*ahead);
    Drain(*ahead);

    // The first playing's opening is taken here: the stream opens its file itself, and the
    // second playing's is opened ahead meanwhile.
    std::string error;
    std::unique_ptr<OpenedSound> first = ahead->Take<OpenedSound>(StreamClip::AheadName(clip->file, 0));
    ASSERT_TRUE(first && first->reader);
    std::unique_ptr<SoundStream> itself = SoundStream::Open(clip, 0, error);
    ASSERT_TRUE(itself) << error;
    Drain(*ahead);
    std::filesystem::remove(file("Audio/music.ogg"));
    dir.Write("Video/clip.mp4", "changed");
    std::unique_ptr<SoundStream> opened = SoundStream::Open(clip, 0, error);
    ASSERT_TRUE(opened) << error;
    const auto mixed = [](SoundStream& s) {
        std::vector<float> sum(size_t(kMixRate / 10) * kMixChannels);
        int64_t position = 0;
        bool ended = false;
        EXPECT_EQ(s.MixInto(sum.data(), kMixRate / 10, 1, position, ended), kMixRate / 10);
        return sum;
    };
    const std::vector<float> heard = mixed(*opened);
    EXPECT_EQ(heard, mixed(*itself));
    EXPECT_GT(*std::max_element(heard.begin(), heard.end()), 1000);

    const std::shared_ptr<VideoClip> loaded = resources.Load<VideoClip>("Video/clip");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->file, probed->file);
    EXPECT_EQ(loaded->width, probed->width);
    EXPECT_EQ(loaded->height, probed->height);
    EXPECT_EQ(loaded->length, probed->length);
    EXPECT_EQ(loaded->frameRate, probed->frameRate);
    EXPECT_EQ(loaded->hasSound, probed->hasSound);
    EXPECT_EQ(log.Count(LogLevel::error), 0u);
    EXPECT_FALSE(resources.Load<VideoClip>("Video/broken"));
    EXPECT_FALSE(resources.Load<VideoClip>("Video/broken"));
    EXPECT_EQ(log.Count(LogLevel::error), 1u);
    EXPECT_TRUE(
        log.Contains(LogLevel::error, file("Video/broken.mp4").string() + ": cannot be decoded: " + probeError));
}

// A picture changed while the stage runs, and the stage loaded again: what is drawn next is the
// new picture, not the one decoded ahead before.
TEST(DecodeAhead, AStageLoadedAgainDecodesItsChangedFilesAhead) {
    TempFolder dir;
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}] },
        { "name": "Later", "active": false, "components": [{"type": "SpriteRenderer", "sprite": "Image/later"}] } ] })");
    const std::string later = (dir.path() / "Image/later.png").string();
    test::WritePng(later, 16, 8, {0, 1, 0, 1});
    QueuedStage run;
    ASSERT_NO_FATAL_FAILURE(run.Start(dir.path()));
    Stage& stage = run.stage;
    const auto ahead = [&] {
        auto sprite = std::dynamic_pointer_cast<FileSprite>(Resources::Of(stage)->Load<Sprite>("Image/later"));
        std::shared_ptr<DecodeAhead> a = sprite ? sprite->ahead.lock() : nullptr;
        if (a) Drain(*a), Drain(*a);
        return a;
    };
    ASSERT_TRUE(ahead());
    test::WritePng(later, 32, 8, {1, 0, 0, 1});
    ASSERT_TRUE(ReloadStage(stage, dir.path()).reloaded);
    run.RunToQueue();
    std::shared_ptr<DecodeAhead> a = ahead();
    ASSERT_TRUE(a);
    std::unique_ptr<PicturePixels> taken = a->Take<PicturePixels>(later);
    ASSERT_TRUE(taken && taken->surface);
    EXPECT_EQ(taken->surface->w, 32);
}

}  // namespace
}  // namespace ts
