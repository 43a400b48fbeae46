// Unloading a whole stage and loading it again in one process leaves nothing of the first load
// behind: no object, routine, delayed call, tween, voice, texture or loaded asset. Counted on
// the real backend, headless, where sounds have voices and pictures have textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "anim/Animators.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SdlRenderOut.h"
#include "backends/sdl/VoiceMixer.h"
#include "content/Resources.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "MediaFiles.h"
#include "Morvane.h"
#include "platform/content/TempFolder.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "runtime/Random.h"
#include "tween/Tween.h"
#include "tween/Tweener.h"

namespace ts {
namespace {

// Leaves work running at the end: a routine, a delayed call, a sequence whose callback holds the
// component, a looping sound; its last hook makes an object and starts a routine on a
// neighbour that is already gone.
class Leaver : public Component {
public:
    const TypeInfo& type() const override { return StaticType(); }
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<Leaver>("Leaver").Field("neighbour", &Leaver::neighbour).Op("Later", &Leaver::Later).Build();
        return t;
    }
    Ref<Leaver> neighbour;
    int laters = 0;
    void Later() { ++laters; }

protected:
    void OnFirstFrame() override {
        StartRoutine(Forever());
        Invoke("Later", 100);
        Tween::Sequence().AppendInterval(100).AppendCallback([this] { ++laters; });
        Tween::Move(transform(), {5, 0, 0}, 100);
        if (AudioSource* s = GetComponent<AudioSource>()) s->Play();
    }
    void OnDestroyed() override {
        stage().CreateObject("made while leaving");
        if (neighbour) neighbour->StartRoutine(Forever());
    }

private:
    Routine Forever() {
        for (;;) co_await NextFrame();
    }
};
TS_REGISTER_TYPE(Leaver)

struct Counts {
    size_t objects, routines, invokes, tweens, voices, textures, assets, animators;
    bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* os) {
    *os << "{objects " << c.objects << ", routines " << c.routines << ", delayed calls " << c.invokes << ", tweens "
        << c.tweens << ", voices " << c.voices << ", textures " << c.textures << ", assets " << c.assets
        << ", animators " << c.animators << "}";
}

class Loaded {
public:
    Loaded() {
        SdlOptions o;
        o.headless = true;
        o.width = 540;
        o.height = 960;
        std::string error;
        backend_ = SdlBackend::Start(stage, o, error);
        EXPECT_TRUE(backend_) << error;
    }
    ~Loaded() {
        backend_.reset();  // before the stage
    }

    // Loads, plays and runs the stage for a while, drawing every frame; on the demo, the device
    // is opening when the counts are taken.
    void Run(const std::filesystem::path& folder) {
        Random::Seed(11);
        const StageLoadResult r = LoadStage(stage, folder);
        ASSERT_TRUE(r.loaded);
        EXPECT_TRUE(r.errors.empty()) << r.errors.front();
        stage.Play();
        stage.Step(0.5);
        if (Morvane::instance) Morvane::instance->PressTop();
        stage.Step(0.5);
    }

    Counts Count() {
        Counts c{};
        c.objects = stage.objectCount();
        c.routines = stage.scheduler().RunningCount();
        c.invokes = stage.scheduler().PendingInvokeCount();
        c.tweens = Tweener::Install(stage).RunningCount();
        c.voices = static_cast<VoiceMixer&>(AudioSystem::Of(stage)->mixer()).voiceCount();
        c.textures = backend_->renderOut().textureCount();
        c.assets = Resources::Of(stage)->cachedCount();
        c.animators = Animators::Install(stage).RunningCount();
        return c;
    }

    LogCapture log;
    Stage stage;

private:
    std::unique_ptr<SdlBackend> backend_;
};

std::filesystem::path LeaverStage(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "Audio");
    std::filesystem::create_directories(dir / "Image");
    test::WriteWav(dir / "Audio/hum.wav", 0, 1.0);
    test::WritePng(dir / "Image/dot.png", 8, 8, Color{1, 0, 0, 1});
    std::ofstream(dir / "stage.json") << R"({
  "objects": [
    {"name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"name": "A", "components": [{"type": "Leaver", "neighbour": "B"},
                                 {"type": "AudioSource", "clip": "Audio/hum", "loop": true},
                                 {"type": "SpriteRenderer", "sprite": "Image/dot"}]},
    {"name": "B", "components": [{"type": "Leaver", "neighbour": "A"}]},
    {"name": "UI", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Label", "rect": {"sizeDelta": [400, 100]}, "components": [{"type": "Text", "text": "hello"}]}]}
  ],
  "templates": [{"name": "Spare", "components": [{"type": "Leaver"}]}]
})";
    return dir;
}

TEST(StageTeardown, UnloadLeavesNothingAndALoadAgainCountsAsTheFirst) {
    test::TempFolder tmp;
    Counts seen{};
    for (const std::filesystem::path& folder : {LeaverStage(tmp.path()), std::filesystem::path(TOYSTAGE_DEMO_STAGE)}) {
        SCOPED_TRACE(folder.string());
        Loaded run;
        run.Run(folder);
        const Counts first = run.Count();
        seen = Counts{seen.objects + first.objects, seen.routines + first.routines, seen.invokes + first.invokes,
                      seen.tweens + first.tweens, seen.voices + first.voices, seen.textures + first.textures,
                      seen.assets + first.assets, seen.animators + first.animators};
        run.stage.Unload();
        EXPECT_EQ(run.Count(), (Counts{1, 0, 0, 0, 0, 0, 0, 0})) << "only the templates' holder stays";
        EXPECT_FALSE(run.stage.playing());
        run.Run(folder);
        EXPECT_EQ(run.Count(), first);
        EXPECT_EQ(run.log.Count(LogLevel::exception), 0u);
    }
    // Between them the two stages leave something of every kind running when unloaded.
    for (size_t n : {seen.routines, seen.invokes, seen.tweens, seen.voices, seen.textures, seen.assets, seen.animators})
        EXPECT_GT(n, 0u);
}

}  // namespace
}  // namespace ts
