/*
 * Follows the wand through its whole course: its card is inserted, the two halves are shown and
 * joined, the "Xu" hero comes on with armour, and the weapon is used as sword or bow. WandStage
 * builds the stage for it by deriving that hero from the device's own and putting a complete wand
 * in place of the plain one. InsertXuCard, Joined and Armed each carry the course further, so a
 * test starts from the point it needs. Many waits are split into the time less one frame and then
 * that frame, which makes an event fail when it comes too early as well as too late.
 */
#include <gtest/gtest.h>

#include "CameraShake.h"
#include "Flarewand.h"
#include "Scripts/DeviceStage.h"
#include "VideoManager.h"
#include "backends/null/NullInput.h"
#include "backends/null/NullVideo.h"

namespace ts::test {
namespace {

constexpr double kFrame = Stage::kFixedStep;
// The new hero's place once it is cloned; while nothing is found there, it has not come on yet.
constexpr const char* kXuHero = "CharPos/XuHero(Clone)";

// The wand: its halves under Ani, joined by dragging the flare right to x 2 with the dragger's
// default return; the weapon with the bow's draw; the effects. The card hands over to it.
const char* kWand = R"({"name": "Wand",
  "components": [{"type": "Flarewand", "Ani": "Wand/Ani", "animator": "Wand/Ani", "axisConstrainedDragger": "Wand/Ani/Flare",
                  "flare": "Wand/Ani/Flare", "wand": "Wand/Ani/Wand", "flarePos1": "Wand/FlarePos1",
                  "wandPos1": "Wand/WandPos1", "flarePos2": "Wand/FlarePos2", "wandPos2": "Wand/WandPos2",
                  "xuPre": "@XuHero", "flarewandVesk": "@Vesk", "flarewandLumivar": "@Lumivar",
                  "bgLine": "Wand/BgLine", "wpnAni": "Wand/Weapon", "dragLine": "Wand/Weapon/DragLine",
                  "dragLight": "Wand/Weapon/DragLight", "dragEffect": "Wand/Weapon/DragEffect",
                  "dragAxis": "Wand/Weapon/String", "arrowSkillEffect": "Wand/ArrowSkillEffect",
                  "arrowStrike": "Wand/ArrowStrike", "arrowAttack": "Wand/ArrowAttack"}],
  "children": [
    {"name": "Ani", "active": false, "components": [{"type": "Animator"}], "children": [
      {"name": "Flare", "components": [{"type": "Animator"}, {"type": "BoxCollider2D"},
        {"type": "AxisConstrainedDragger", "enabled": false, "min": -10, "max": 2,
         "onMaxEvent": [{"target": "Wand", "op": "Henshin"}]}]},
      {"name": "Wand", "components": [{"type": "Animator"}]}]},
    {"name": "FlarePos1", "position": [-6, 1, 0], "rotation": [0, 0, 30]},
    {"name": "WandPos1", "position": [6, 1, 0], "rotation": [0, 0, -30]},
    {"name": "FlarePos2", "position": [-3, 0, 0]},
    {"name": "WandPos2", "position": [3, 0, 0]},
    {"name": "BgLine", "active": false},
    {"name": "Weapon", "active": false, "components": [{"type": "Animator"}], "children": [
      {"name": "String", "components": [{"type": "AxisConstrainedDragger", "enabled": false}]},
      {"name": "DragLine", "active": false}, {"name": "DragLight", "active": false},
      {"name": "DragEffect", "active": false}]},
    {"name": "ArrowSkillEffect", "active": false},
    {"name": "ArrowStrike", "active": false},
    {"name": "ArrowAttack", "active": false}]})";

// The "Xu" hero (the device's hero with another form code), its two arm pieces, and the card
// whose short armour ends 1.5 s after it starts.
const char* kWandTemplates = R"([
  {"name": "Vesk", "tag": "Armor"},
  {"name": "Lumivar", "tag": "Armor"},
  {"name": "XuCard", "components": [{"type": "Animator"}, {"type": "SpriteRenderer"}, {"type": "AudioSource"},
    {"type": "AxisConstrainedDragger", "enabled": false},
    {"type": "CyberCard", "isXu": true, "haveArmor": true, "axisConstrainedDragger": "@XuCard",
     "targetoffArmorEffect": "Device/CardOffEffect", "readyTime": 0, "finalTime": 1.5}]}
])";

std::string WandStage() {
    return DeviceStageWith(kWandTemplates, [](Json& stage) {
        // A copy, because the device's own hero must stay as it is, and because adding a template
        // further down may move the list's entries.
        Json hero = StageObject(stage, "@Hero");
        hero["name"] = "XuHero";
        std::string text = hero.dump();
        // The hero's fields point into its own template by paths such as "@Hero/Items", at several
        // depths, and replacing in the text reaches them all. "@XuHero" does not contain "@Hero",
        // so searching on from the same place cannot find the new text again. The plain name has
        // no "@" and is therefore set separately above.
        for (size_t at = text.find("@Hero"); at != std::string::npos; at = text.find("@Hero", at))
            text.replace(at, 5, "@XuHero");
        Json xu = Json::parse(text);
        // Index 2 is the Character, after the Animator and the AudioSource. Adding a component
        // before it in the device stage would move it.
        xu["components"][2]["Trans"] = "Xu";
        stage["templates"].push_back(xu);
        // Overwrites the plain wand in its place, so there is still just one object called "Wand".
        StageObject(stage, "Wand") = Json::parse(kWand);
    });
}

std::vector<Asset> WandAssets() {
    // The device's own sounds are still needed, as the opening and the card's insertion go on
    // using them.
    std::vector<Asset> assets = DeviceAssets();
    for (const char* clip :
         {"Flarewand/Flarewand", "Flarewand/insertFlarewand", "Trans/Xu", "Flarewand/app", "Flarewand/change",
          "Flarewand/swordattack", "Flarewand/swordskill", "Card/Lumivar/v2", "Flarewand/arrowstart", "Flarewand/xuli",
          "Flarewand/ready", "Card/Vesk/v0", "Flarewand/wait", "Flarewand/arrowskill", "Flarewand/arrowattack"})
        assets.push_back({std::string("Audio/") + clip + ".wav", 1});
    for (const char* video : {"Xu", "SwordSkill", "ArrowSkill"})
        assets.push_back({std::string("Video/") + video + ".mp4", 2});
    return assets;
}

class Wand : public DeviceTest {
protected:
    Wand() : DeviceTest(WandStage(), WandAssets()) {}
    void SetUp() override {
        // A sprite made here gives the later check of the background its meaning: two null sprites
        // would be equal as well.
        wand.bgSp = std::make_shared<Sprite>();
        ToHero();
        Frame();
    }
    void VideoSwitch(bool on) { device.toggle->SetIsOnWithoutNotify(on); }
    // The clips started since `since` (stage seconds), with their times from it, in order.
    std::vector<std::pair<double, std::string>> HeardSince(double since) {
        std::vector<std::pair<double, std::string>> heard;
        // The tolerance keeps a clip that started at `since` itself, so that it is listed at time
        // 0. Clips of the whole stage are included, not just the wand's.
        for (const AudioEvent& e : f.audio().Events(AudioEvent::Kind::start))
            if (e.time >= since - 1e-9) heard.emplace_back(e.time - since, e.clip);
        return heard;
    }
    // Counts from the start of the stage, so in a loop the rounds before are included.
    size_t Played(std::string_view video) {
        return NullVideo::Of(f.stage)->Events(VideoEvent::Kind::play, video).size();
    }
    // Inserts the wand's card into the open device, as the user would; returns the moment.
    double InsertXuCard() {
        CyberCard& card = NewCard("XuCard");
        // Called directly instead of by dragging, and no frame passes before the time is read, so
        // the returned moment is the one the schedule starts from.
        card.InsertCard();
        return Now();
    }
    // Readied, touched (the halves move into place) and joined: returns the moment of the join.
    double Joined() {
        InsertXuCard();
        // Outlasts the presentation, whose last sound comes 3 s after the insertion.
        f.stage.Step(5);
        wand.ReadyInsert();
        // The move into place takes 0.25 s; the extra frame lets it finish.
        f.stage.Step(0.25 + kFrame);
        // The call that the flare's dragger makes at its maximum. TheHalvesJoinOnce gets there
        // with the finger instead.
        wand.Henshin();
        return Now();
    }
    // The "Xu" hero armoured, the weapon shown, in arrow mode when asked.
    void Armed(bool arrow) {
        Joined();
        // Adds up to 12.9 s from the join, well past the left arm's piece at 7.2 s, so the tests
        // of the weapon start with the transformation over.
        f.stage.Step(2 + 0.4 + 1.5 + 3.5 + 5.5);
        // A failing ASSERT leaves this helper but not the test, which then goes on without the
        // weapon. It also needs a function that returns nothing, so Armed cannot hand back a time
        // as Joined does.
        ASSERT_EQ(device.morvaneState, MorvaneState::afterArmor);
        wand.EnableFlarewand();
        if (arrow) wand.ChangeMode();
        Frame();
    }
    float ShakeAmount() const { return CameraShake::instance->shakeAmount; }

    Flarewand& wand = f.Get<Flarewand>("Wand");
};

TEST_F(Wand, ReadyingPresentsTheHalvesOnTime) {
    Frame();
    const double start = InsertXuCard();
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
    for (const char* hidden : {"Canvas/CardIcon", "Canvas/BackIcon", "Canvas/RemoveArmorIcon", "Canvas/EnterBaozou"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    EXPECT_EQ(f.Find("Wand/Ani/Flare").transform().position(), (Vector3{-6, 1, 0}));
    EXPECT_EQ(f.Find("Wand/Ani/Wand").transform().position(), (Vector3{6, 1, 0}));
    EXPECT_NEAR(f.Find("Wand/Ani/Flare").transform().eulerAngles().z, 30, 1e-3);

    // The halves are due one second after the insertion. This stops a frame before, when the stage
    // must still look as it did.
    f.stage.Step(1 - kFrame);
    EXPECT_FALSE(Active("Wand/Ani"));
    EXPECT_TRUE(bool(device.curChar));
    Frame();
    EXPECT_TRUE(Active("Wand/Ani"));
    EXPECT_FALSE(device.curCard->spriteRenderer->enabled) << "the card stays in place, unseen";
    EXPECT_EQ(device.transform().position(), (Vector3{0, 0, 0}));
    EXPECT_FALSE(Active("PartnerPos"));
    // Now 4 s after the insertion, past the sound at 3 s, so the list of three below is complete.
    f.stage.Step(3);
    EXPECT_FALSE(bool(device.curChar)) << "the old hero is gone";
    EXPECT_EQ(Fired("Wand/Ani"), (Names{"app", "start"}));
    const std::vector<std::pair<double, std::string>> heard = HeardSince(start);
    ASSERT_EQ(heard.size(), 3u);
    // Can be compared exactly, as the clip starts in the call itself. The later ones are reached
    // by adding steps and need a tolerance.
    EXPECT_EQ(heard[0], (std::pair<double, std::string>{0, "Audio/insert"}));
    EXPECT_EQ(heard[1].second, "Audio/cardapp");
    EXPECT_NEAR(heard[1].first, 1, 1e-6);
    EXPECT_EQ(heard[2].second, "Audio/Flarewand/Flarewand");
    EXPECT_NEAR(heard[2].first, 3, 1e-6);
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor) << "until the halves are joined";
}

TEST_F(Wand, WithoutAHeroReadyingOnlyPlaysItsSound) {
    f.stage.Destroy(&device.curChar->gameObject());
    // Lets the destroyed hero go, so the device has none when the readying starts.
    Frame();
    wand.ToReadyFlarewand();
    f.stage.Step(5);
    EXPECT_EQ(Heard("Audio/insert"), 1u);
    // The counts cannot be negative, so a sum of 0 means that neither clip was started.
    EXPECT_EQ(Heard("Audio/cardapp") + Heard("Audio/Flarewand/Flarewand"), 0u);
    // The icons were never hidden: with no hero, the readying has to end before it touches the
    // stage.
    EXPECT_TRUE(Active("Canvas/CardIcon"));
    EXPECT_TRUE(Active("Canvas/BackIcon"));
    EXPECT_FALSE(Active("Wand/Ani"));
}

// With the dragger's default return, the flare is sent back and dragged in again while the
// finger stays down: only the first arrival joins the halves.
TEST_F(Wand, TheHalvesJoinOnce) {
    InsertXuCard();
    f.stage.Step(5);
    wand.ReadyInsert();
    EXPECT_EQ(device.transform().position(), (Vector3{-20, 0, 0})) << "the hero-only layout";
    // One frame before the end of the 0.25 s move, when the finger must not be able to take the
    // flare yet.
    f.stage.Step(0.25 - kFrame);
    EXPECT_FALSE(wand.axisConstrainedDragger->enabled) << "not before the flare is in place";
    Frame();
    EXPECT_EQ(f.Find("Wand/Ani/Flare").transform().position(), (Vector3{-3, 0, 0}));
    EXPECT_EQ(f.Find("Wand/Ani/Wand").transform().position(), (Vector3{3, 0, 0}));
    ASSERT_TRUE(wand.axisConstrainedDragger->enabled);

    NullPointer& finger = NullPointer::Of(f.stage);
    // Each pass presses the flare, drags it 6 units to the right in half units and lets go. From
    // -3 that ends at 3, beyond the dragger's maximum of 2, so the first pass reaches the join.
    for (int pass = 0; pass < 3; ++pass) {
        // Read again for each pass, because the flare's place depends on what the last pass and
        // the return did.
        const float from = f.Find("Wand/Ani/Flare").transform().position().x;
        ASSERT_TRUE(finger.PressWorld({from, 0, 0}));
        Frame();
        for (float x = from + 0.5f; x <= from + 6; x += 0.5f) {
            ASSERT_TRUE(finger.MoveWorld({x, 0, 0}));
            Frame();
        }
        finger.Release();
        f.stage.Step(1);  // the return
    }
    // A hero comes 2 s after a join, so a second join in the last pass would have brought its hero
    // by now.
    f.stage.Step(3);
    EXPECT_EQ(Heard("Audio/Flarewand/insertFlarewand"), 1u);
    EXPECT_EQ(Fired("Wand/Ani/Flare"), Names{"insert"});
    EXPECT_EQ(Fired("Wand/Ani/Wand"), Names{"insert"});
    EXPECT_FALSE(wand.axisConstrainedDragger->enabled);
    EXPECT_EQ(Fired(kXuHero), Names{"xu"}) << "one new hero";
}

// Back with the halves in place leaves their dragger on; on the next readying the flare must
// not join them during the presentation.
TEST_F(Wand, TheNextReadyingStartsWithTheHalvesApart) {
    InsertXuCard();
    f.stage.Step(5);
    wand.ReadyInsert();
    // Twice the time of the move, so the dragger is on when Back comes.
    f.stage.Step(0.5);
    ASSERT_TRUE(wand.axisConstrainedDragger->enabled);
    device.Back();
    Frame();
    ToHero();
    InsertXuCard();
    // Two seconds in, the halves have been shown since 1 s and the last sound is still to come at
    // 3 s, so this lies inside the presentation.
    f.stage.Step(2);
    EXPECT_TRUE(Active("Wand/Ani"));
    EXPECT_FALSE(wand.axisConstrainedDragger->enabled);
}

struct TransformCase {
    bool video;
    const char* heardAt2;  // what the new hero comes with
    size_t xuVideos;
};

TEST_F(Wand, TheXuHeroComesWithItsArmourAndArmPieces) {
    for (const TransformCase& c : {TransformCase{false, "Audio/Trans/Xu", 0}, TransformCase{true, nullptr, 1}}) {
        SCOPED_TRACE(c.video ? "video switch on" : "video switch off");
        // Both rounds must start alike, and the first one ends with a hero that has gone on as
        // "Xcy" and with the state changed.
        device.BackXChar();
        device.morvaneState = MorvaneState::afterHenshin;
        VideoSwitch(c.video);
        // Both are turned off beforehand: FwIcon must then be lit by this round, and BackLight
        // must still be dark at its end.
        f.Find("Canvas/FwIcon").SetActive(false);
        f.Find("Device/BackLight").SetActive(false);
        // The second round uses the same stage and the same hero path, so the checks compare with
        // these earlier counts.
        const size_t xuSounds = Heard("Audio/Trans/Xu"), xuTriggers = Fired(kXuHero).size();
        const double join = Joined();
        EXPECT_EQ(Heard("Audio/card/trans") + Heard("Audio/card/transShort"), 0u) << "the card plays nothing itself";
        EXPECT_FLOAT_EQ(ShakeAmount(), 0.1f);
        if (c.video) {
            // The name is already set here, while the play itself is checked 2.5 s later.
            EXPECT_EQ(VideoManager::instance->curName, "Xu") << "preloaded at the join";
        }
        EXPECT_FALSE(Active("Canvas/CardIcon"));

        f.stage.Step(2 - kFrame);
        EXPECT_FALSE(f.stage.Find(kXuHero));
        Frame();
        ASSERT_TRUE(f.stage.Find(kXuHero));
        EXPECT_EQ(&device.curChar->gameObject(), f.stage.Find(kXuHero));
        EXPECT_EQ(Fired(kXuHero).size(), xuTriggers + 1);
        EXPECT_EQ(Fired(kXuHero).back(), "xu");
        EXPECT_TRUE(Active(std::string(kXuHero) + "/YellowJsq"));
        EXPECT_FALSE(Active("Wand/Ani"));
        EXPECT_TRUE(Active("Wand/BgLine"));
        EXPECT_TRUE(Active("Canvas/Henshinbg"));
        EXPECT_EQ(device.henshinbg->sprite, wand.bgSp);
        EXPECT_TRUE(device.curChar->isArmor) << "the armour sequence has started";
        EXPECT_EQ(Heard("Audio/Trans/Xu") - xuSounds, c.heardAt2 ? 1u : 0u);
        if (c.heardAt2) {
            // HeardSince lists clips in order, so back() is the newest. One frame of tolerance is
            // allowed around the 2 s.
            EXPECT_NEAR(HeardSince(join).back().first, 2, kFrame + 1e-6);
        }

        // The paths show which arm gets which piece. Both templates carry the tag "Armor", like
        // the hero's own armour, and the right arm's piece must go when the armour is removed.
        const std::string vesk = std::string(kXuHero) + "/Items/RightArmPos/Vesk(Clone)";
        const std::string lumivar = std::string(kXuHero) + "/Items/LeftArmPos/Lumivar(Clone)";
        f.stage.Step(0.5 - kFrame);
        EXPECT_FALSE(f.stage.Find(vesk));
        Frame();
        EXPECT_TRUE(f.stage.Find(vesk));
        EXPECT_EQ(Played("Video/Xu"), c.xuVideos);
        // From the join, the hero comes at 2 s, the right arm's piece at 2.5 s and the left arm's
        // at 2.5 + 4.7 = 7.2 s.
        f.stage.Step(4.7 - kFrame);
        EXPECT_FALSE(f.stage.Find(lumivar));
        Frame();
        EXPECT_TRUE(f.stage.Find(lumivar));

        // The armour (final at 1.5 s, back 3.5 s later) ended before the left arm's piece came.
        EXPECT_EQ(device.morvaneState, MorvaneState::afterArmor);
        EXPECT_FALSE(Active("Wand/BgLine"));
        EXPECT_TRUE(Active("Device/RainbowGoldBg"));
        EXPECT_TRUE(Active("Canvas/FwIcon"));
        EXPECT_FALSE(Active("Device/BackLight"));
        EXPECT_TRUE(device.curCard->spriteRenderer->enabled);

        // Without its armour, the "Xu" hero goes on as "Xcy", the arm pieces with the armour.
        device.RemoveArmor();
        // One frame for the removed pieces to be gone before they are looked for.
        Frame();
        EXPECT_EQ(device.curChar->Trans, "Xcy");
        EXPECT_FALSE(f.stage.Find(vesk));
        EXPECT_FALSE(Active("Canvas/FwIcon"));
        VideoManager::instance->StopVideo();
    }
}

TEST_F(Wand, AMissingHeroTemplateIsReportedAndLeavesTheStageUsable) {
    wand.xuPre = nullptr;
    // Drops whatever the set-up logged, so the final count of one error covers this sequence
    // alone.
    f.log.Clear();
    Joined();
    f.stage.Step(2);
    EXPECT_TRUE(f.log.Contains(LogLevel::error, "Flarewand: xuPre is no hero template"));
    // The insertion set this state and hid the icons. With no hero to come, the sequence itself
    // has to undo both, or the stage could not be used further.
    EXPECT_NE(device.morvaneState, MorvaneState::loadingArmor);
    EXPECT_TRUE(Active("Canvas/BackIcon"));
    EXPECT_TRUE(Active("Canvas/CardIcon"));
    EXPECT_FALSE(Active("Canvas/Henshinbg"));
    EXPECT_FALSE(Active("Wand/BgLine"));
    // Goes on to 8 s after the join, past 2.5 and 7.2 s, when the arm pieces would be hung on a
    // hero that is not there.
    f.stage.Step(6);
    EXPECT_EQ(f.log.Count(LogLevel::error), 1u) << "once";
}

TEST_F(Wand, TheWeaponShowsAndHides) {
    Armed(false);
    EXPECT_TRUE(Active("Wand/Weapon"));
    EXPECT_EQ(device.charPos->position(), (Vector3{-20, -0.22f, 0})) << "the side-device layout";
    EXPECT_FALSE(Active("Canvas/RemoveArmorIcon"));
    EXPECT_EQ(Heard("Audio/Flarewand/app"), 1u);
    wand.ChangeMode();
    wand.DisableFlarewand();
    EXPECT_FALSE(Active("Wand/Weapon"));
    EXPECT_EQ(device.charPos->position(), (Vector3{4, -0.22f, 0}));
    EXPECT_TRUE(Active("Canvas/RemoveArmorIcon"));
    wand.EnableFlarewand();
    EXPECT_EQ(Fired("Wand/Weapon").back(), "arrow") << "shown again in the mode it was put away in";
    wand.SwordAttack();
    EXPECT_EQ(Heard("Audio/Flarewand/swordattack"), 0u);
}

// Each operation of one mode, tried in the other: nothing is heard, fired or shown.
TEST_F(Wand, OperationsOfTheOtherModeDoNothing) {
    Armed(false);
    // Totals of all sounds, not of named clips, so a sound that no check names would be noticed
    // too.
    const size_t sounds = f.audio().Events(AudioEvent::Kind::start).size();
    const size_t fired = Fired("Wand/Weapon").size();
    wand.StartDragArrow();
    wand.SetDragEffect(true);
    wand.ArrowAttack();
    wand.ChangeMode();  // to the bow
    wand.SwordAttack();
    wand.SwordSkill();
    EXPECT_EQ(f.audio().Events(AudioEvent::Kind::start).size(), sounds + 1) << "only the mode change";
    EXPECT_EQ(Fired("Wand/Weapon").size(), fired + 1);
    for (const char* hidden :
         {"Wand/Weapon/DragLine", "Wand/Weapon/DragLight", "Wand/Weapon/DragEffect", "Wand/ArrowAttack"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    // The string's dragger goes with the bow: changing to that mode turns it on, and changing back
    // turns it off.
    EXPECT_TRUE(wand.dragAxis->enabled);
    wand.ChangeMode();
    EXPECT_FALSE(wand.dragAxis->enabled);
}

struct SwordCase {
    bool video;
    const char* now;  // heard at once
    size_t videoAt1_5;
};

TEST_F(Wand, SwordAttackAndSkill) {
    Armed(false);
    wand.SwordAttack();
    EXPECT_EQ(Heard("Audio/Flarewand/swordattack"), 1u);
    EXPECT_FLOAT_EQ(ShakeAmount(), 0.1f);
    EXPECT_EQ(Fired("Wand/Weapon").back(), "swordattack");
    // Moves the time on, so that the first case's HeardSince does not include the sound of the
    // attack above.
    Frame();
    // The case without video has to come first. Played counts from the start of the stage, and the
    // check just before 1.5 s expects none in both rounds.
    for (const SwordCase& c :
         {SwordCase{false, "Audio/Flarewand/swordskill", 0}, SwordCase{true, "Audio/Card/Lumivar/v2", 1}}) {
        SCOPED_TRACE(c.video ? "video switch on" : "video switch off");
        VideoSwitch(c.video);
        const double at = Now();
        wand.SwordSkill();
        // Compares the whole list, so a second sound at the same moment would fail as well.
        EXPECT_EQ(HeardSince(at), (std::vector<std::pair<double, std::string>>{{0, c.now}}));
        f.stage.Step(1.5 - kFrame);
        EXPECT_EQ(Played("Video/SwordSkill"), 0u);
        Frame();
        EXPECT_EQ(Played("Video/SwordSkill"), c.videoAt1_5);
        VideoManager::instance->StopVideo();
    }
}

struct DrawCase {
    const char* what;
    double release;             // seconds after the full draw; 0: a quick shot, no full draw
    std::vector<double> waits;  // when "Audio/Flarewand/wait" is heard
};

TEST_F(Wand, AFullDrawHeldChargesOnSchedule) {
    // The waits start 7.65 s after the full draw and repeat every 2.4 s: 7.65, 10.05, 12.45. A
    // release at 7 s hears none, at 11 s two and at 13 s three.
    const DrawCase cases[] = {
        {"released before the first wait", 7, {}},
        {"released between two waits", 11, {7.65, 10.05}},
        {"held long", 13, {7.65, 10.05, 12.45}},
    };
    Armed(true);
    VideoSwitch(false);
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        wand.StartDragArrow();
        wand.PlayXuliAudio();
        // Taken in the same frame in which the long draw starts, so the waits are measured from
        // the full draw.
        const double full = Now();
        wand.StartLongDragingArrow();
        EXPECT_TRUE(Active("Wand/ArrowSkillEffect"));
        f.stage.Step(c.release);
        wand.ChangeMode();  // refused while the draw is held
        // The one change heard is the one Armed made on the way to the bow, so the count stays at
        // 1 in each round.
        EXPECT_EQ(Heard("Audio/Flarewand/change"), 1u);
        wand.ArrowAttack();
        // Longer than the 2.4 s between two waits, so a charge that went on after the release
        // would be heard.
        f.stage.Step(5);
        std::vector<double> waits;
        for (const auto& [t, clip] : HeardSince(full))
            if (clip == "Audio/Flarewand/wait") waits.push_back(t);
        ASSERT_EQ(waits.size(), c.waits.size());
        for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], c.waits[i], 1e-4);
        EXPECT_EQ(HeardSince(full).back().second, "Audio/Flarewand/arrowskill") << "nothing after the release";
        EXPECT_FALSE(wand.isLongDragingArrow);
    }
}

struct ShotCase {
    const char* what;
    bool full, video;
    const char* heard;  // at the release; null for none
    float shake;        // 0: none
    const char* restarted;
    size_t skillVideos;
};

TEST_F(Wand, TheReleaseShootsByTheDrawAndTheVideoSwitch) {
    // The video switch matters for a full draw only. A quick shot is the same with it on or off,
    // while after a full draw the video takes the place of the sound, the shake and the strike
    // effect.
    const ShotCase cases[] = {
        {"quick", false, false, "Audio/Flarewand/arrowattack", 0.1f, "Wand/ArrowAttack", 0},
        {"quick, video", false, true, "Audio/Flarewand/arrowattack", 0.1f, "Wand/ArrowAttack", 0},
        {"full", true, false, "Audio/Flarewand/arrowskill", 0.2f, "Wand/ArrowStrike", 0},
        {"full, video", true, true, nullptr, 0, nullptr, 1},
    };
    Armed(true);
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.what);
        VideoSwitch(c.video);
        // The effects and the shake outlast a round; left as they were, those of the last shot
        // would pass for this one's.
        f.Find("Wand/ArrowAttack").SetActive(false);
        f.Find("Wand/ArrowStrike").SetActive(false);
        CameraShake::instance->shakeAmount = 0;
        wand.StartDragArrow();
        if (c.full) wand.StartLongDragingArrow();
        // Puts time between the draw and the release, so the sounds of drawing fall before `at`.
        f.stage.Step(0.5);
        const double at = Now();
        const size_t videos = Played("Video/ArrowSkill");
        wand.ArrowAttack();
        Frame();
        std::vector<std::pair<double, std::string>> heard = HeardSince(at);
        EXPECT_EQ(heard.size(), c.heard ? 1u : 0u);
        // The size check above does not stop the test, so front() has to be guarded against an
        // empty list.
        if (c.heard && !heard.empty()) {
            EXPECT_EQ(heard.front().second, c.heard);
        }
        EXPECT_FLOAT_EQ(ShakeAmount(), c.shake);
        EXPECT_FALSE(Active("Wand/ArrowSkillEffect"));
        // The null test in the comparison comes first, because a string must not be compared with
        // a null pointer.
        for (const char* effect : {"Wand/ArrowAttack", "Wand/ArrowStrike"})
            EXPECT_EQ(Active(effect), c.restarted && std::string(effect) == c.restarted) << effect;
        EXPECT_EQ(Played("Video/ArrowSkill") - videos, c.skillVideos);
        EXPECT_FALSE(wand.isLongDragingArrow);
        VideoManager::instance->StopVideo();
    }
}

struct BackCase {
    const char* what;
    bool joined;  // the road goes on to the join, from which `at` counts; else from the insertion
    double at;    // seconds
    // Runs 13 s after the join and goes on to use the weapon; empty where Back is to break into
    // the sequence itself.
    std::function<void(Flarewand&)> then;
};

// Back in the middle of each of the wand's sequences: nothing of the wand comes after it.
TEST_F(Wand, BackStopsEverySequenceOfTheWand) {
    // Each time falls between two events of the schedule. The halves show at 1 s and start moving
    // at 5 s for 0.25 s, so 5.1 is in mid-move. After the join, the hero comes at 2 s and the
    // first arm piece at 2.5 s, so 2.2 lies between them.
    const BackCase cases[] = {
        {"presentation, before the halves show", false, 0.5, {}},
        {"presentation, halves shown", false, 2, {}},
        {"the halves moving into place", false, 5.1, {}},
        {"joined, before the hero", true, 1, {}},
        {"hero on, before the arm pieces", true, 2.2, {}},
        {"the sword skill's pending video", true, 14,
         [this](Flarewand& w) {
             // The skill is used at 13 s and Back comes at 14, half a second before the video is
             // due, which is 1.5 s after the skill.
             VideoSwitch(true);
             w.EnableFlarewand();
             w.SwordSkill();
         }},
        {"a held full draw", true, 22,
         [](Flarewand& w) {
             // The draw is held from 13 s and Back comes at 22, which is 9 s in and so between the
             // waits at 7.65 and 10.05 s.
             w.ChangeMode();
             w.StartLongDragingArrow();
         }},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.what);
        device.BackXChar();
        device.morvaneState = MorvaneState::afterHenshin;
        f.Find("Canvas/BackIcon").SetActive(true);
        VideoSwitch(false);
        Frame();
        double start = c.joined ? Joined() : InsertXuCard();
        // Just the case at 5.1 s gets this far; the earlier ones end before the halves are
        // readied.
        if (!c.joined && c.at > 5) {
            f.stage.Step(5);
            wand.ReadyInsert();
        }
        if (c.then) {
            f.stage.Step(13);
            c.then(wand);
        }
        // Steps just what is left: 0.1 s of 5.1 after the 5 s above, or 1 s of 14 after the 13.
        f.stage.Step(c.at - (Now() - start));
        const char* icons[] = {"Canvas/BackIcon", "Canvas/XDollIcon",       "Canvas/XCyDollIcon", "Canvas/TbIcon",
                               "Canvas/FwIcon",   "Canvas/RemoveArmorIcon", "Canvas/EnterBaozou"};
        // Noted before Back, to tell an icon that was already there from one that a leftover
        // sequence brings.
        std::vector<bool> shown;
        for (const char* icon : icons) shown.push_back(Active(icon));
        device.Back();
        const size_t videos = NullVideo::Of(f.stage)->Events(VideoEvent::Kind::play).size();
        const double back = Now();
        // Longer than what can still be pending: the left arm's piece is due 7.2 s after the join,
        // and a held draw sounds every 2.4 s.
        f.stage.Step(12);
        // The list starts at the moment of Back, so Back itself must be silent too. The videos, by
        // contrast, are counted after it.
        EXPECT_EQ(HeardSince(back), (std::vector<std::pair<double, std::string>>{}));
        EXPECT_EQ(NullVideo::Of(f.stage)->Events(VideoEvent::Kind::play).size(), videos);
        EXPECT_FALSE(Active("Wand/Ani"));
        EXPECT_FALSE(wand.axisConstrainedDragger->enabled);
        // An icon shown before may stay or go; one that was hidden must not be there now.
        for (size_t i = 0; i < std::size(icons); ++i)
            EXPECT_TRUE(shown[i] || !Active(icons[i])) << icons[i] << " came back";
        EXPECT_FALSE(Active("Canvas/Henshinbg"));
        EXPECT_FALSE(f.stage.Find(kXuHero));
        EXPECT_EQ(device.morvaneState, MorvaneState::beforeEnter);
        // What the weapon leaves behind is the stage's to put away (its Back control does).
        wand.isLongDragingArrow = false;
        if (c.then) wand.DisableFlarewand();
        // The steps of ToHero once more. The next case needs a hero, as without one the readying
        // plays its first sound and nothing else.
        device.PressTop();
        f.stage.Step(1.1);
        device.InitChar();
        Frame();
    }
}

}  // namespace
}  // namespace ts::test
