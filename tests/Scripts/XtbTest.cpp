/*
 * Plays the blade through its whole life on the device stage: readied, opened for swipes, swiped
 * into the hero's blade form, taken up as a weapon, charged by slides, fired, and left by the back
 * icon. The stage is the shared device stage with the blade's JSON, templates and assets put in.
 * The fixture's Readied, Transformed and TakenUp each build on the one before, and a test starts
 * from the phase it needs. Sequences advance only as the tests step the stage, so the waits sit
 * just before or just past each deadline. Outcomes are read from active objects, animator
 * triggers, sounds heard, videos opened and the blade's own counters.
 */
#include <gtest/gtest.h>

#include "Scripts/DeviceStage.h"
#include "TbButton.h"
#include "VideoManager.h"
#include "Xtb.h"
#include "backends/null/NullInput.h"
#include "backends/null/NullVideo.h"
#include "input/Physics2DRaycaster.h"

namespace ts::test {
namespace {

// The blade below the device: its main and second buttons, the light area, the four slide
// buttons (x -3, -1, 1, 3 at y -6, each with its flash), and the swipe area with its two strokes.
const char* kBlade = R"({"name": "Blade", "position": [0, -6, 0], "components": [{"type": "Xtb",
    "img": "Blade/Img", "buttonAni": "Blade/Img/Main", "ani": "Blade/Img/Open", "slashAni": "Blade/Img/Slash",
    "lightAreaSr": "Blade/Img/Light", "dragXRight": "Blade/Area/Right", "dragXLeft": "Blade/Area/Left",
    "SurgeXPre": "@SurgeX", "DragXarea": "Blade/Area", "tip": "Blade/Tip", "videoClip": "Video/SurgeX",
    "audioClipsV": [{"audioClip": "Audio/blade/voice0", "words": "blade says"}]}],
  "children": [
    {"name": "Img", "active": false, "children": [
      {"name": "Main", "position": [0, 3, 0], "components": [{"type": "Animator"}, {"type": "BoxCollider2D"},
        {"type": "PointerHooks", "onPointerClick": [{"target": "Blade", "op": "PressButton"}]}]},
      {"name": "Open", "components": [{"type": "Animator"}]},
      {"name": "Slash", "components": [{"type": "Animator"}]},
      {"name": "Light", "components": [{"type": "SpriteRenderer", "material": "Materials/Light"}]},
      {"name": "B0", "position": [-3, 0, 0], "components": [{"type": "BoxCollider2D"},
        {"type": "TbButton", "selfIndex": 0, "selfValue": 0.75, "selfValueInvert": 0, "audioClip": "Audio/blade/b0",
         "selfLight": "Blade/Img/B0/Flash"}], "children": [{"name": "Flash", "active": false}]},
      {"name": "B1", "position": [-1, 0, 0], "components": [{"type": "BoxCollider2D"},
        {"type": "TbButton", "selfIndex": 1, "selfValue": 0.5, "selfValueInvert": 0.25, "audioClip": "Audio/blade/b1",
         "selfLight": "Blade/Img/B1/Flash"}], "children": [{"name": "Flash", "active": false}]},
      {"name": "B2", "position": [1, 0, 0], "components": [{"type": "BoxCollider2D"},
        {"type": "TbButton", "selfIndex": 2, "selfValue": 0.25, "selfValueInvert": 0.5, "audioClip": "Audio/blade/b2",
         "selfLight": "Blade/Img/B2/Flash"}], "children": [{"name": "Flash", "active": false}]},
      {"name": "B3", "position": [3, 0, 0], "components": [{"type": "BoxCollider2D"},
        {"type": "TbButton", "selfIndex": 3, "selfValue": 0, "selfValueInvert": 0.75, "audioClip": "Audio/blade/b3",
         "selfLight": "Blade/Img/B3/Flash"}], "children": [{"name": "Flash", "active": false}]}]},
    {"name": "Area", "active": false, "position": [8, 0, 0],
     "components": [{"type": "BoxCollider2D", "size": [6, 6]},
                    {"type": "PointerHooks", "onBeginDrag": [{"target": "Blade", "op": "DragX"},
                                                             {"target": "Blade", "op": "DragArea"}]}],
     "children": [{"name": "Right", "components": [{"type": "Animator"}]},
                  {"name": "Left", "components": [{"type": "Animator"}]}]},
    {"name": "Tip", "active": false}]})";

// The form the hero turns into. Its Character takes its animator from the same template, and the
// blade reaches it through SurgeXPre.
const char* kSurgeX = R"([{"name": "SurgeX", "components": [{"type": "Animator"},
    {"type": "Character", "Trans": "Xcy", "animator": "@SurgeX"}]}])";

// Adds the blade form to the card templates and puts kBlade in as the stage's Blade object. The
// loop keeps the parsed array alive until it ends, so its elements can be moved out.
std::string BladeStage() {
    Json templates = Json::parse(kCards);
    for (Json& t : Json::parse(kSurgeX)) templates.push_back(std::move(t));
    return DeviceStageWith(templates.dump(), [](Json& stage) { StageObject(stage, "Blade") = Json::parse(kBlade); });
}

// Adds the blade's files to the device's own. The Audio/Xtb clips are not named in kBlade, so a
// clip missing here would not show in that JSON; the Audio/blade clips are the ones it names.
std::vector<Asset> BladeAssets() {
    std::vector<Asset> assets = DeviceAssets();
    for (const char* clip :
         {"tbbutton", "ikz", "surge", "SurgeX", "SurgeXshort", "attack", "taketb0", "TakeTb", "open", "close", "Slide",
          "4", "XcySkill1Short", "XcySkill1", "XcySkill2", "XcySkill3", "XcySkill4"})
        assets.push_back({std::string("Audio/Xtb/") + clip + ".wav", 1});
    for (const char* clip : {"b0", "b1", "b2", "b3", "voice0"})
        assets.push_back({std::string("Audio/blade/") + clip + ".wav", 0.5});
    for (const char* video : {"SurgeX", "XcySkill1", "XcySkill2", "XcySkill3", "XcySkill4"})
        assets.push_back({std::string("Video/") + video + ".mp4", 2});
    assets.push_back(
        {"Materials/Light.material.json", 0,
         R"({"shader": "Toystage/Directional Alpha Fade", "floats": {"_DirectionalAlphaFadeFade": 3.8}})"});
    return assets;
}

class Blade : public DeviceTest {
protected:
    // The stage has to load without a single log entry, or later checks on the log would count
    // leftovers. The message with front() is evaluated only when the check fails, so an empty log
    // is not read.
    Blade() : DeviceTest(BladeStage(), BladeAssets()) {
        Frame();
        EXPECT_TRUE(f.log.entries().empty()) << f.log.entries().front().message;
    }

    // Bound after the base has built the stage and before the constructor body runs its first
    // frame.
    Xtb& blade = f.Get<Xtb>("Blade");
    NullPointer& pointer() { return NullPointer::Of(f.stage); }
    float Light(std::string_view parameter) { return blade.lightAreaSr->activeMaterial().GetFloat(parameter); }
    TbButton& Button(int i) { return f.Get<TbButton>("Blade/Img/B" + std::to_string(i)); }
    void SwitchVideo(bool on) { device.toggle->SetIsOnWithoutNotify(on); }
    // Counts how often the video was opened, which happens before it plays.
    size_t Prepared(std::string_view video) {
        return NullVideo::Of(f.stage)->Events(VideoEvent::Kind::open, video).size();
    }
    // Both raycasters must be on: one serves the canvas, the other the colliders of the blade.
    bool InputOn() {
        return VideoManager::instance->graphicRaycaster->enabled && VideoManager::instance->physics2DRaycaster->enabled;
    }
    // A swipe across the swipe area, from its left to its right.
    void Swipe() {
        // The area sits at (8, -6) and is 6 by 6, so x runs from 5 to 11 and both points lie
        // inside it. The frame after the press lets it land before the move turns it into a drag;
        // move and release then share one frame.
        pointer().PressWorld({6, -6, 0}, 1);
        Frame();
        pointer().MoveWorld({10, -6, 0}, 1);
        pointer().Release(1);
        Frame();
    }
    // The Xcy doll's power-up has readied the blade on the basic hero's stage.
    void Readied() {
        // The hero must be on stage and the doll set up before ToHenshin. The extra fixed step
        // carries the wait past the full second, so the blade is ready on return.
        ToHero();
        device.InitXcyDoll();
        Frame();
        device.curDoll->ToHenshin();
        f.stage.Step(1.0 + Stage::kFixedStep);
    }
    // Readied, the main button pressed and the swipe area up, then the X swiped: weapon mode.
    void Transformed() {
        // Each wait just outlasts a deadline: 1.05 s for the one second in which the swipe area
        // opens, 0.55 s for the half second in which a second swipe is ignored, and 10.1 s for the
        // ten seconds of the transformation.
        Readied();
        blade.PressButton();
        f.stage.Step(1.05);
        Swipe();
        f.stage.Step(0.55);
        Swipe();
        f.stage.Step(10.1);
    }
    // Weapon mode, the blade taken up.
    void TakenUp() {
        // Taking up the blade blocks input for one second; 1.05 s puts the test after the block,
        // so pointer presses get through.
        Transformed();
        blade.EnableXtb();
        f.stage.Step(1.05);
    }
};

TEST_F(Blade, TheXSwipedOnTheAreaTurnsTheHeroIntoTheBladeForm) {
    // With the video switch off, the transformation is heard as the SurgeX sound checked further
    // down.
    SwitchVideo(false);
    Readied();
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
    EXPECT_FALSE(device.curChar) << "the basic hero makes way";
    EXPECT_TRUE(Active("Blade/Img"));
    EXPECT_FALSE(Active("Canvas/BackIcon"));
    EXPECT_FALSE(Active("Canvas/CardIcon"));
    EXPECT_FLOAT_EQ(Light(kFadeAmount), Xtb::kDark);
    EXPECT_EQ(device.transform().position(), (Vector3{-20, 0, 0}));

    pointer().PressOn("Blade/Img/Main");
    pointer().Release();
    Frame();
    EXPECT_EQ(Fired("Blade/Img/Main"), Names{"press"});
    EXPECT_EQ(Heard("Audio/Xtb/tbbutton"), 1u);
    // The press was handled in the frame above, so this second completes the opening: the main
    // image gives way to the swipe area.
    f.stage.Step(1.0);
    EXPECT_FALSE(Active("Blade/Img"));
    EXPECT_TRUE(Active("Blade/Area"));
    EXPECT_EQ(Heard("Audio/Xtb/ikz"), 1u);

    Swipe();
    EXPECT_EQ(blade.dragXcnt, 1);
    EXPECT_EQ(Heard("Audio/Xtb/surge"), 1u);
    EXPECT_EQ(Heard("Audio/Xtb/Slide"), 1u);
    EXPECT_EQ(Fired("Blade/Area/Right"), Names{"app"});
    // Only two frames after the first swipe, inside the half-second lock, so the count stays at 1.
    // The same swipe after the wait below counts as the second stroke and plays the left one.
    Swipe();
    EXPECT_EQ(blade.dragXcnt, 1) << "within half a second of the first";
    f.stage.Step(0.5);
    Swipe();
    // The ten seconds run from the second swipe. Its time is kept so that the last step can land
    // on the deadline, whatever the checks in between have used up.
    const double second = Now();
    EXPECT_EQ(blade.dragXcnt, 2);
    EXPECT_EQ(Fired("Blade/Area/Left"), Names{"app"});
    EXPECT_EQ(Heard("Audio/Xtb/SurgeX"), 1u);

    f.stage.Step(1.0);
    ASSERT_TRUE(device.curChar);
    EXPECT_EQ(device.curChar->gameObject().name, "SurgeX(Clone)");
    EXPECT_EQ(Fired("CharPos/SurgeX(Clone)"), Names{"app"});
    EXPECT_EQ(Fired("Blade/Area/Right"), (Names{"app", "disapp"}));
    EXPECT_TRUE(Active("Blade/Area"));
    f.stage.Step(2.0);
    EXPECT_FALSE(Active("Blade/Area"));
    EXPECT_EQ(device.morvaneState, MorvaneState::loadingArmor);
    // Steps only the remainder. About 3 s have gone since the second swipe, so roughly 7 s are
    // left.
    f.stage.Step(second + 10.0 - Now());
    EXPECT_TRUE(blade.isHenshin);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
    for (const char* icon : {"Canvas/XDollIcon", "Canvas/TbIcon", "Canvas/CardIcon", "Canvas/BackIcon"})
        EXPECT_TRUE(Active(icon)) << icon;
    EXPECT_TRUE(Active("Device/RainbowBg"));
    EXPECT_EQ(device.transform().position(), (Vector3{-4, 0, 0}));
    EXPECT_FALSE(Active("Blade/Tip")) << "the hint waits for a user who does not swipe";
}

TEST_F(Blade, WithoutTheBladeFormsTemplateTheRoadStillReachesWeaponModeAndSaysSo) {
    // An empty template reference must cost only the blade form: the states still advance, no
    // character appears and the log holds exactly one entry, which names the field. Taking up the
    // blade has to work without a character too.
    blade.SurgeXPre = {};
    Transformed();
    EXPECT_TRUE(blade.isHenshin);
    EXPECT_EQ(device.morvaneState, MorvaneState::afterHenshin);
    EXPECT_FALSE(device.curChar);
    ASSERT_EQ(f.log.entries().size(), 1u);
    EXPECT_NE(f.log.entries().front().message.find("SurgeXPre"), std::string::npos);
    blade.EnableXtb();
    f.stage.Step(1.05);
    EXPECT_TRUE(InputOn());
    EXPECT_TRUE(Active("Blade/Img"));
}

TEST_F(Blade, TheSwipePhaseOpensOnceAHintComesWithoutASwipeAndItsCountStartsAgain) {
    Readied();
    blade.PressButton();
    f.stage.Step(0.5);
    // Half a second into the one-second opening. The repeat must neither start a second sequence
    // nor play the press again, hence the single sounds and the single trigger.
    blade.PressButton();  // while the first opens the swipe area
    f.stage.Step(1.0);
    EXPECT_EQ(Heard("Audio/Xtb/ikz"), 1u);
    EXPECT_EQ(Heard("Audio/Xtb/tbbutton"), 1u);
    EXPECT_EQ(Fired("Blade/Img/Main"), Names{"press"});
    // This makes 6.1 s since the press. The area opened after 1 s, so it has waited about 5.1 s
    // without a swipe and the hint is showing.
    f.stage.Step(4.6);
    EXPECT_TRUE(Active("Blade/Tip"));
    Swipe();
    EXPECT_FALSE(Active("Blade/Tip"));

    // Readied and pressed again: the count starts from nothing, and so do the charges.
    blade.cnt = 2;
    // One swipe has been made and two charges set by hand. Readying and pressing again must clear
    // both; if the old swipe were kept, the next one would complete the X and bring on the blade
    // form.
    blade.ReadyXtb();
    blade.PressButton();
    f.stage.Step(1.05);
    EXPECT_EQ(blade.dragXcnt, 0);
    EXPECT_EQ(blade.cnt, 0);
    Swipe();
    EXPECT_EQ(blade.dragXcnt, 1);
    EXPECT_FALSE(device.curChar);
}

TEST_F(Blade, RefusalsBeforeTheDeviceIsEnteredWhileArmourLoadsAndOutsideWeaponMode) {
    // The device is still on its start screen here, so readying must do nothing.
    blade.ReadyXtb();
    EXPECT_FALSE(Active("Blade/Img"));
    Readied();
    blade.EnableXtb();  // the device is in loadingArmor
    // Taking up the blade would have switched input off at once, so input still being on shows
    // that the call was refused.
    EXPECT_TRUE(InputOn());
    EXPECT_EQ(Heard("Audio/Xtb/taketb0"), 0u);
    blade.PressButton2();
    EXPECT_FALSE(blade.isOpen);
    EXPECT_TRUE(Fired("Blade/Img/Open").empty());
}

TEST_F(Blade, TakingUpTheBladeBlocksEveryPressForOneSecond) {
    Transformed();
    // Charges set beforehand show that taking up the blade empties them.
    blade.cnt = 2;
    blade.EnableXtb();
    EXPECT_EQ(Fired("CharPos/SurgeX(Clone)").back(), "taketb");
    EXPECT_FALSE(Active("Canvas/CardIcon"));
    // Counts the frames until input returns while pressing the icon in each one. Sixty frames are
    // one second at the fixed step; the limit of 120 ends the loop should input stay off. A press
    // that got through would play taketb0 again.
    int blockedFrames = 0;
    for (; !InputOn() && blockedFrames < 120; ++blockedFrames) {
        pointer().PressOn("Canvas/TbIcon", 1);
        pointer().Release(1);
        Frame();
    }
    EXPECT_EQ(blockedFrames, 60);
    EXPECT_EQ(Heard("Audio/Xtb/taketb0"), 1u) << "the presses reached nothing";
    EXPECT_EQ(Heard("Audio/Xtb/TakeTb"), 1u);
    EXPECT_TRUE(Active("Blade/Img"));
    EXPECT_EQ(blade.cnt, 0);
    EXPECT_FLOAT_EQ(Light(kFadeAmount), Xtb::kDark);
    EXPECT_EQ(device.charPos->position(), (Vector3{-20, -0.22f, 0}));

    blade.DisableXtb();
    EXPECT_FALSE(Active("Blade/Img"));
    EXPECT_TRUE(Active("Canvas/CardIcon"));
    EXPECT_FLOAT_EQ(Light(kFadeAmount), Xtb::kDark) << "dark again while put away";
}

// Presses of the slide buttons, in order; what the slide leaves.
struct SlideCase {
    const char* name;
    std::vector<int> presses;
    // cnt is the number of finished slides. curIndex is the number of steps taken in the current
    // one, from 0 to 3: the fourth step adds a charge and sets it back to 0. So {0, 2, 3} leaves
    // 1, because button 1 was never pressed after button 0.
    int cnt, curIndex;
};

TEST_F(Blade, SlidesCountOnlyWhenTheyRunEndToEndInOneDirection) {
    TakenUp();
    const SlideCase cases[] = {
        {"forward", {0, 1, 2, 3}, 1, 0},
        {"backward", {3, 2, 1, 0}, 1, 0},
        {"a middle button starts nothing", {1, 2, 1}, 0, 0},
        {"a wrong button is passed over", {0, 2, 1, 3, 2, 3}, 1, 0},
        {"a skip stops the slide where it was", {0, 2, 3}, 0, 1},
        {"turning back over the start", {0, 1, 2, 1, 0}, 0, 3},
        {"turning back, then on to the end", {0, 1, 2, 1, 0, 3}, 1, 0},
        {"backward turning back", {3, 2, 1, 2, 3}, 0, 3},
        {"twice, the second way back", {0, 1, 2, 3, 3, 2, 1, 0}, 2, 0},
        {"a button twice is one step", {0, 0, 1, 1, 2, 3}, 1, 0},
    };
    for (const SlideCase& c : cases) {
        // Clearing the step count is enough to start afresh in either direction, because the first
        // end button pressed decides the way. In {0, 1, 2, 1, 0} the slide waits for button 3
        // after three steps, so the way back changes nothing and 3 remains.
        blade.cnt = blade.curIndex = 0;
        for (int i : c.presses) {
            Button(i).Press();
            ASSERT_GE(blade.curIndex, 0) << c.name;
            ASSERT_LE(blade.curIndex, 3) << c.name;
        }
        EXPECT_EQ(blade.cnt, c.cnt) << c.name;
        EXPECT_EQ(blade.curIndex, c.curIndex) << c.name;
    }
}

TEST_F(Blade, TheLightFollowsTheSlideAndTheLastSoundComesByDirection) {
    TakenUp();
    struct Way {
        std::vector<int> buttons;
        float invert;
        std::vector<float> fades;
        double lastSoundAfter;
    };
    // Forward, the light takes each button's selfValue, 0.75 down to 0 from B0 to B3. Backward it
    // takes selfValueInvert, which falls the same way from B3 to B0, so the fades match and only
    // the invert flag differs.
    for (const Way& w :
         {Way{{0, 1, 2, 3}, 1, {0.75f, 0.5f, 0.25f, 0}, 0.13}, Way{{3, 2, 1, 0}, 0, {0.75f, 0.5f, 0.25f, 0}, 0.25}}) {
        // The count is taken before the slide, since the first way has already played this sound
        // once by the time the second runs.
        const size_t last = Heard("Audio/Xtb/4");
        for (size_t i = 0; i < w.buttons.size(); ++i) {
            Button(w.buttons[i]).Press();
            EXPECT_FLOAT_EQ(Light(kFadeAmount), w.fades[i]);
            EXPECT_FLOAT_EQ(Light(kFadeInvert), w.invert);
            EXPECT_TRUE(Active("Blade/Img/B" + std::to_string(w.buttons[i]) + "/Flash"));
            // Every button is pressed once in each way, so its sound has been heard once on the
            // way forward and twice on the way back.
            EXPECT_EQ(Heard("Audio/blade/b" + std::to_string(w.buttons[i])), w.invert == 0 ? 2u : 1u);
        }
        // Frames run until the last sound comes, for at most a second, so a sound that never comes
        // fails the check instead of hanging the test. The delay is 0.13 s forward and 0.25 s
        // backward, within one step.
        const double end = Now();
        while (Heard("Audio/Xtb/4") == last && Now() - end < 1) Frame();
        EXPECT_NEAR(Now() - end, w.lastSoundAfter, Stage::kFixedStep);
    }
}

TEST_F(Blade, AFingerChargesOnlyWhileItIsDownAndNeverTwiceForOneSlide) {
    TakenUp();
    // The result is dereferenced at once, so the button must have a place on the screen; TakenUp
    // has made the blade visible.
    auto screen = [&](int button) { return *pointer().ScreenPointOf("Blade/Img/B" + std::to_string(button)); };
    // Down on the first button, over the rest one a frame: one charge.
    pointer().Press(screen(0), 1);
    Frame();
    for (int b : {1, 2, 3}) {
        pointer().Move(screen(b), 1);
        Frame();
    }
    EXPECT_EQ(blade.cnt, 1);
    // Off the end and back over all four in one frame, then lifted off the blade: a second
    // charge, no third.
    pointer().Move(screen(3) + Vector2{0, 400}, 1);
    // All four moves fall in one frame, so each must be handled in turn; looking only at the
    // finger's last place would miss the slide. Leaving button 3 first lets the finger enter it
    // again as the start of the way back.
    for (int b : {3, 2, 1, 0}) pointer().Move(screen(b), 1);
    pointer().Move(screen(0) + Vector2{0, 400}, 1);
    pointer().Release(1);
    Frame();
    EXPECT_EQ(blade.cnt, 2);
    EXPECT_EQ(blade.curIndex, 0);
    // Lifted halfway, the finger that comes back hovering charges nothing.
    pointer().Press(screen(0), 1);
    // This finger takes two steps, on buttons 0 and 1, before it leaves. The hovering mouse then
    // passes 2 and 3, and curIndex must still be 2.
    Frame();
    pointer().Move(screen(1), 1);
    pointer().Move(screen(1) + Vector2{0, 400}, 1);
    pointer().Release(1);
    Frame();
    for (int b : {2, 3}) {
        pointer().Move(screen(b));  // the mouse, its button up
        Frame();
    }
    EXPECT_EQ(blade.cnt, 2);
    EXPECT_EQ(blade.curIndex, 2);
    // Two fingers at once: each button still takes one step.
    blade.curIndex = 0;
    pointer().Press(screen(3), 1);
    pointer().Press(screen(3), 2);
    Frame();
    // On each button the first finger takes the step and the second repeats it without effect. At
    // button 0 the first finger completes the slide, so the second finds a new one to start and
    // leaves curIndex at 1.
    for (int b : {2, 1, 0}) {
        pointer().Move(screen(b), 1);
        pointer().Move(screen(b), 2);
        Frame();
    }
    pointer().Release(1);
    pointer().Release(2);
    Frame();
    EXPECT_EQ(blade.cnt, 3);
    EXPECT_EQ(blade.curIndex, 1) << "the second finger on the end button starts the next slide";
    // Lifted at the far end and put down there again within one frame: the slide back counts.
    blade.curIndex = 0;
    pointer().Press(screen(0), 1);
    Frame();
    for (int b : {1, 2, 3}) {
        pointer().Move(screen(b), 1);
        Frame();
    }
    pointer().Release(1);
    // The forward slide has brought the fourth charge. Release and press share a frame, and both
    // must be seen: without the new press on button 3 the way back would lack its first step and
    // the fifth charge would not come.
    pointer().Press(screen(3), 1);
    Frame();
    for (int b : {2, 1, 0}) {
        pointer().Move(screen(b), 1);
        Frame();
    }
    EXPECT_EQ(blade.cnt, 5);
}

TEST_F(Blade, TheMainButtonSlashesUnchargedAndFiresTheSkillItsChargesBuy) {
    TakenUp();
    SwitchVideo(false);
    // With no charges each press slashes, and the two slash triggers take turns.
    for (int i = 0; i < 3; ++i) blade.PressButton();
    EXPECT_EQ(Fired("Blade/Img/Slash"), (Names{"s1", "s2", "s1"}));
    EXPECT_EQ(Heard("Audio/Xtb/attack"), 3u);

    struct Charge {
        int cnt;
        bool open;
        const char* skill;
    };
    // The charge count picks the skill: 1, 2 and 3 give the first three, and 5 still gives the
    // third. With the blade open, 3 charges give the fourth. All charges are spent on the press.
    for (const Charge c : {Charge{1, false, "XcySkill1"}, Charge{2, false, "XcySkill2"}, Charge{3, false, "XcySkill3"},
                           Charge{5, false, "XcySkill3"}, Charge{3, true, "XcySkill4"}}) {
        blade.isOpen = c.open;
        blade.cnt = c.cnt;
        const std::string clip = std::string("Audio/Xtb/") + c.skill;
        const size_t before = Heard(clip);
        blade.PressButton();
        EXPECT_EQ(blade.cnt, 0);
        // Stops one step short of half a second, where the skill must still be silent; the single
        // frame after it must bring the sound.
        f.stage.Step(0.5 - Stage::kFixedStep);
        EXPECT_EQ(Heard(clip), before) << c.skill;
        Frame();
        EXPECT_EQ(Heard(clip), before + 1) << c.skill;
    }
    EXPECT_EQ(Fired("Blade/Img/Slash").size(), 3u) << "no slash with a skill";
}

TEST_F(Blade, WithTheVideoSwitchOnASkillPlaysItsVideo) {
    TakenUp();
    SwitchVideo(true);
    for (const char* skill : {"XcySkill1", "XcySkill2"}) {
        blade.cnt = std::string(skill) == "XcySkill1" ? 1 : 2;
        blade.PressButton();
        // The video is opened on the press itself, well before it plays, so it is ready when its
        // moment comes.
        EXPECT_EQ(Prepared(skill), 1u);
        // The first skill also plays a short sound on the way to its video. It has stepped 0.3 s
        // already, so the shared wait below ends 0.9 s after its press and 0.6 s after the second
        // skill's, plus one step.
        if (std::string(skill) == "XcySkill1") {
            f.stage.Step(0.3);
            EXPECT_EQ(Heard("Audio/Xtb/XcySkill1Short"), 1u);
        }
        EXPECT_FALSE(VideoManager::instance->videoPlayer->isPlaying());
        f.stage.Step(0.6 + Stage::kFixedStep);
        EXPECT_TRUE(VideoManager::instance->videoPlayer->isPlaying()) << skill;
        // The video is ended before the next round, which checks that nothing is playing yet.
        VideoManager::instance->Skip();
        Frame();
    }
    EXPECT_EQ(Heard("Audio/Xtb/XcySkill2"), 0u);
}

TEST_F(Blade, OpeningWithThreeChargesFiresTheFourthSkillClosingNever) {
    TakenUp();
    SwitchVideo(false);
    blade.cnt = 3;
    blade.PressButton2();
    EXPECT_TRUE(blade.isOpen);
    EXPECT_EQ(blade.cnt, 0);
    // Closing must neither fire nor spend, so the four charges are still there and XcySkill4 is
    // heard once in all, from the opening.
    blade.cnt = 4;
    blade.PressButton2();
    EXPECT_FALSE(blade.isOpen);
    EXPECT_EQ(blade.cnt, 4);
    EXPECT_EQ(Fired("Blade/Img/Open"), (Names{"open", "close"}));
    f.stage.Step(0.6);
    EXPECT_EQ(Heard("Audio/Xtb/XcySkill4"), 1u);
    EXPECT_EQ(Heard("Audio/Xtb/open"), 1u);
    EXPECT_EQ(Heard("Audio/Xtb/close"), 1u);
}

// Back (the device's back icon) at a moment one of the blade's timed sequences runs.
class BladeBack : public Blade, public ::testing::WithParamInterface<const char*> {};

TEST_P(BladeBack, EndsTheSequenceAndLeavesTheStartScreenAsItWas) {
    const std::string moment = GetParam();
    // With videos on, the skill case has a video opened and about to play, which Back must keep
    // from starting.
    SwitchVideo(true);
    Readied();
    blade.PressButton();
    if (moment == "opening the swipe area") {
        f.stage.Step(0.5);
    } else {
        f.stage.Step(1.05);
        Swipe();
        f.stage.Step(0.55);
        Swipe();
        if (moment == "the transformation") {
            // Half a second in, before the blade form appears at one second, so a sequence left
            // running would still put a character on the start screen.
            f.stage.Step(0.5);
        } else {
            f.stage.Step(10.1);
            blade.EnableXtb();
            // Input is blocked at this point, and Back must give it back.
            f.stage.Step(0.5);
            if (moment == "a skill") {
                f.stage.Step(0.55);
                // Opened with no charges, so no skill fires here and the blade is open when Back
                // comes. The skill pressed next is only 0.2 s old by then.
                blade.PressButton2();
                blade.cnt = 2;
                blade.PressButton();
                f.stage.Step(0.2);
            }
        }
    }
    device.Back();
    // Eleven seconds outlast the longest sequence, the ten-second transformation, so anything Back
    // failed to stop would have left its mark by the checks.
    f.stage.Step(11);
    EXPECT_EQ(device.morvaneState, MorvaneState::beforeEnter);
    EXPECT_FALSE(device.curChar) << "no blade form on the start screen";
    EXPECT_FALSE(VideoManager::instance->videoPlayer->isPlaying());
    EXPECT_TRUE(InputOn());
    for (const char* shown : {"Blade/Img", "Blade/Area", "Blade/Tip", "Canvas/TbIcon"})
        EXPECT_FALSE(Active(shown)) << shown;
    EXPECT_TRUE(Active("Canvas/CardIcon"));
    EXPECT_EQ(device.transform().position(), (Vector3{0, 0, 0}));
    EXPECT_TRUE(blade.canDrag);
    EXPECT_FALSE(blade.isOpen);
    EXPECT_EQ(blade.cnt, 0);
}

INSTANTIATE_TEST_SUITE_P(Moments, BladeBack,
                         ::testing::Values("opening the swipe area", "the transformation", "taking up the blade",
                                           "a skill"),
                         [](const auto& info) {
                             // GoogleTest does not allow spaces in parameter names, so "a skill"
                             // becomes "askill". The names must stay distinct once the spaces are
                             // gone.
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
}  // namespace ts::test
