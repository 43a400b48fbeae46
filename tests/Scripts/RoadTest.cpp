#include <gtest/gtest.h>

#include "LightningLines.h"
#include "Scripts/DeviceStage.h"
#include "backends/null/NullInput.h"
#include "backends/null/NullVideo.h"

namespace ts::test {
namespace {

// The animation content the road binds to: the X doll is ready for a touch once it has
// appeared, the device's "sth" animation brings the hero on when it ends, and the hero's
// appearance plays the transformation lines.
const char* kDollController = R"({
  "triggers": ["app", "touch", "disapp"],
  "states": [{"name": "Idle"}, {"name": "Appear", "clip": "appear"}, {"name": "Touched"}, {"name": "Gone", "clip": "gone"}],
  "transitions": [{"from": "*", "trigger": "app", "to": "Appear"}, {"from": "*", "trigger": "touch", "to": "Touched"},
                  {"from": "*", "trigger": "disapp", "to": "Gone"}],
  "clips": {"appear": {"length": 0.5, "events": [{"time": 0.5, "op": "SetReadyTouch"}]},
            "gone": {"curves": [{"property": "scale", "keys": [[0, 0.85], [0.5, 0]]}]}}
})";
const char* kDeviceController = R"({
  "triggers": ["open", "close", "insert", "insert1", "sth"],
  "states": [{"name": "Closed"}, {"name": "Open"}, {"name": "Sth", "clip": "sth", "next": "Open"}],
  "transitions": [{"from": "*", "trigger": "open", "to": "Open"}, {"from": "*", "trigger": "close", "to": "Closed"},
                  {"from": "*", "trigger": "insert", "to": "Open"}, {"from": "*", "trigger": "insert1", "to": "Open"},
                  {"from": "*", "trigger": "sth", "to": "Sth"}],
  "clips": {"sth": {"length": 6.5, "events": [{"time": 6.5, "op": "InitChar"}]}}
})";
const char* kHeroController = R"({
  "triggers": ["app"],
  "states": [{"name": "Idle"}, {"name": "Appear", "clip": "appear"}],
  "transitions": [{"from": "*", "trigger": "app", "to": "Appear"}],
  "clips": {"appear": {"length": 0.2, "events": [{"time": 0.2, "op": "Test"}]}}
})";

std::string RoadStage() {
    return DeviceStageWith(kCards, [](Json& stage) {
        StageObject(stage, "@XDoll")["components"][0]["controller"] = "Animations/XDoll";
        StageObject(stage, "@Hero")["components"][0]["controller"] = "Animations/Hero";
        Json& device = StageObject(stage, "Device");
        device["components"][0]["controller"] = "Animations/Device";
        device["components"][1]["sthAni"] = "Device";  // its own "sth" clip ends with InitChar
        StageObject(stage, "Canvas")["children"].push_back(Json::parse(R"(
          {"name": "TopButton", "rect": {"anchoredPosition": [0, -400], "sizeDelta": [200, 100]},
           "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": "Device", "op": "PressTop"}]}]})"));
    });
}

std::vector<Asset> RoadAssets() {
    std::vector<Asset> assets = DeviceAssets();
    assets.push_back({"Animations/XDoll.controller.json", 0, kDollController});
    assets.push_back({"Animations/Device.controller.json", 0, kDeviceController});
    assets.push_back({"Animations/Hero.controller.json", 0, kHeroController});
    return assets;
}

class Road : public ::testing::Test {
protected:
    NullPointer& pointer() { return NullPointer::Of(f.stage); }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) f.stage.Step(Stage::kFixedStep);
    }
    bool Active(std::string_view path) { return f.Find(path).activeInHierarchy(); }
    double Now() const { return f.stage.clock().time(); }
    // A finger's tap on an object: down, a frame, up.
    void Tap(std::string_view path) {
        ASSERT_TRUE(pointer().PressOn(path)) << path;
        Frame();
        pointer().Release();
        Frame();
    }
    // A finger pressing on `from` and sliding to `to` in ten steps, then lifting.
    void Drag(Vector3 from, Vector3 to) {
        ASSERT_TRUE(pointer().PressWorld(from));
        Frame();
        for (int i = 1; i <= 10; ++i) {
            ASSERT_TRUE(pointer().MoveWorld(from + (to - from) * (float(i) / 10)));
            Frame();
        }
        pointer().Release();
        Frame();
    }
    // Steps until `holds`, at most `seconds`; the seconds it took, or -1.
    double Until(double seconds, const std::function<bool()>& holds) {
        const double from = Now();
        while (Now() - from < seconds - 1e-9) {
            Frame();
            if (holds()) return Now() - from;
        }
        return -1;
    }
    double FiredAt(std::string_view object, std::string_view trigger) {
        for (const TriggerRecord& r : TriggerLog::Of(f.stage).records())
            if (r.object == object && r.trigger == trigger) return r.time;
        return -1;
    }
    double PlayedAt(std::string_view video) {
        auto plays = NullVideo::Of(f.stage)->Events(VideoEvent::Kind::play, video);
        return plays.empty() ? -1 : plays.front().time;
    }
    // The effect sounds heard so far, in order.
    std::vector<std::string> Effects() {
        std::vector<std::string> heard;
        for (const AudioEvent& e : f.audio().Events(AudioEvent::Kind::start, {}, "Sound")) heard.push_back(e.clip);
        return heard;
    }

    StageFixture f{RoadStage(), RoadAssets()};
    Morvane& device = f.Get<Morvane>("Device");
};

TEST_F(Road, FromTheStartToArmourOnTheHero) {
    // 1. The start.
    Frame();
    EXPECT_EQ(device.morvaneState, MorvaneState::beforeEnter);
    EXPECT_EQ(Effects(), std::vector<std::string>{"Audio/start"});

    // 2. The top button opens the device and brings the X doll; a second later, the background.
    Tap("Canvas/TopButton");
    EXPECT_EQ(TriggerLog::Of(f.stage).Fired("Device/Top"), std::vector<std::string>{"top"});
    EXPECT_TRUE(device.isOpen);
    const double opened = FiredAt("Device", "open");
    ASSERT_GE(opened, 0);
    ASSERT_TRUE(device.curDoll);
    Doll& doll = *device.curDoll;
    ASSERT_GE(Until(1.5, [&] { return device.morvaneState == MorvaneState::afterEnter; }), 0);
    EXPECT_NEAR(Now() - opened, 1.0, Stage::kFixedStep + 1e-6);
    EXPECT_TRUE(Active("Device/Xbg"));

    // 3. The doll, ready since its appearance, is touched and moves into place.
    EXPECT_EQ(doll.dollState, DollState::readyTouch);
    Tap("Device/DollPos/XDoll(Clone)");
    EXPECT_EQ(doll.dollState, DollState::afterTouch);
    EXPECT_GE(Until(1, [&] { return doll.dollState == DollState::readyMove; }), 0);
    EXPECT_EQ(doll.transform().localPosition(), (Vector3{-1.12f, 6.6f, 0}));

    // 4. Dragged to the end of its axis, it transforms: video switch on, the short sound and
    // the video "X".
    Frame(6);  // a finger lifts and comes down again
    Drag(doll.transform().position(), doll.transform().position() + Vector3{0, 3, 0});
    const double dragged = FiredAt("Device", "sth");
    ASSERT_GE(dragged, 0) << "the drag's end started the transformation";
    ASSERT_GE(Until(7, [&] { return PlayedAt("Video/X") >= 0; }), 0);
    EXPECT_NEAR(FiredAt("Device/DollPos/XDoll(Clone)", "disapp") - dragged, 3.5, 1e-6);
    EXPECT_NEAR(PlayedAt("Video/X") - dragged, 6.25, 1e-6);

    // 5. The device's "sth" animation brings the hero on; its appearance lights the lines.
    ASSERT_GE(Until(1, [&] { return bool(device.curChar); }), 0);
    EXPECT_GE(Now() - dragged, 6.5);
    EXPECT_EQ(device.curChar->gameObject().name, "Hero(Clone)");
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
    EXPECT_TRUE(Active("Device/LineBg"));
    EXPECT_TRUE(Active("Canvas/XCyDollIcon"));
    EXPECT_TRUE(Active("Canvas/BackIcon"));
    EXPECT_GE(Until(0.5, [&] { return device.line1->isPlaying(); }), 0);
    EXPECT_FALSE(device.line2->gameObject().activeSelf());
    EXPECT_GE(Until(0.6, [&] { return device.line2->isPlaying(); }), 0.45);

    // 6. A card comes; once the video is over, it is taken and dragged into the open device.
    ASSERT_GE(Until(3, [&] { return !Active("Canvas/Skip"); }), 0) << "the video ends and gives the stage back";
    CyberCard& card = *f.stage.Clone(f.Find("@ArmorCard"), device.cardPos.get())->GetComponent<CyberCard>();
    Tap("Device/CardPos/ArmorCard(Clone)");
    EXPECT_GE(Until(0.5, [&] { return card.haveTouch; }), 0);
    Frame(6);
    Drag(card.transform().position(), card.transform().position() - Vector3{0, 4, 0});
    ASSERT_TRUE(card.isInsert) << "the drag's end inserted it";
    const double inserted = FiredAt("Device", "insert");
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
    EXPECT_EQ(TriggerLog::Of(f.stage).Fired("Device/CardPos/ArmorCard(Clone)"),
              (std::vector<std::string>{"app", "insert"}));

    // 7. The armour sequence: the card's timeline on the hero, then the stage again.
    const double back = Until(12, [&] { return device.morvaneState == MorvaneState::afterArmor; });
    ASSERT_GE(back, 0);
    EXPECT_NEAR(FiredAt("Device", "insert1") - inserted, 1.0, 1e-6);
    EXPECT_NEAR(PlayedAt("Video/Card") - inserted, 1.4, 1e-6);
    EXPECT_NEAR(FiredAt("Device/CharEffectPos/Effect(Clone)", "break") - inserted, 2.75, 1e-6);
    const char* piece = "CharPos/Hero(Clone)/Items/LeftHandPos/Piece(Clone)";
    EXPECT_NEAR(FiredAt(piece, "start") - inserted, 4.0, 1e-6);
    EXPECT_NEAR(FiredAt(piece, "end") - inserted, 5.0, 1e-6);
    EXPECT_NEAR(Now() - inserted, 11.5, 1e-6);
    EXPECT_TRUE(Active("Device/YellowBg"));
    EXPECT_TRUE(Active("Canvas/XCyDollIcon"));
    EXPECT_FALSE(Active("Canvas/XDollIcon"));
    EXPECT_TRUE(Active("Canvas/RemoveArmorIcon"));
    EXPECT_TRUE(Active("Canvas/CardIcon"));
    EXPECT_TRUE(device.curChar->isArmor);

    EXPECT_EQ(Effects(), (std::vector<std::string>{"Audio/start", "Audio/Morvane/open", "Audio/Morvane/touchdoll",
                                                   "Audio/Xshort", "Audio/take", "Audio/card/transShort"}));
    EXPECT_EQ(f.log.Count(LogLevel::warning) + f.log.Count(LogLevel::error), 0u);
}

}  // namespace
}  // namespace ts::test
