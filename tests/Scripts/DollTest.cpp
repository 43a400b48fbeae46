/*
 * Takes the doll templates through touch, move and transformation and checks what each step fires,
 * plays and shows, and when. The fixture reads the results from three records: the trigger log,
 * the null sound and video backends, and a journal in which a probe on the burst effect notes its
 * restarts. Schedules are measured from a moment taken just before the call under test, either
 * frame by frame with When or by steps that end right before and right after the expected time.
 * Tests that loop over the video switch use one stage for both rounds, so their counts and the
 * order of the rounds depend on each other.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "LightningLines.h"
#include "Scripts/DeviceStage.h"
#include "VideoManager.h"
#include "backends/null/NullVideo.h"
#include "support/Probe.h"

namespace ts::test {
namespace {

// The device stage with a probe on the burst effect, which counts its restarts.
std::string WithBurstProbe() {
    return DeviceStageWith(kCards, [](Json& stage) {
        // The burst has no components in the base stage, so setting the whole list loses nothing.
        StageObject(stage, "Device/Burst")["components"] = Json::array({{{"type", "Probe"}}});
    });
}

class Dolls : public DeviceTest {
protected:
    Dolls() : DeviceTest(WithBurstProbe()) {
        // Emptied for each new fixture, because the journal is shared and restarts noted by an
        // earlier test would be counted here.
        Journal().clear();
        Frame();
    }
    // The X doll the opening brings.
    Doll& XDoll() {
        device.PressTop();
        Frame();
        // Valid for this doll only: after Back, a test has to open the device again and take the
        // new one.
        return *device.curDoll;
    }
    // Listeners are not told, so the change shows just where code reads the toggle itself.
    void SwitchVideo(bool on) { device.toggle->SetIsOnWithoutNotify(on); }
    // Seconds after `from` of every frame within `seconds` on which `happened` says so.
    std::vector<double> When(double seconds, const std::function<bool()>& happened) {
        std::vector<double> at;
        double from = Now();
        // The small tolerance absorbs rounding: many added steps can end a hair below `seconds`,
        // and the loop would then run one frame too long.
        while (Now() - from < seconds - 1e-9) {
            Frame();
            // Asked exactly once a frame, so `happened` may keep state from one call to the next.
            if (happened()) at.push_back(Now() - from);
        }
        return at;
    }
    // When `trigger` was first fired on `object` since `from`; -1 if it was not.
    double FiredAt(std::string_view object, std::string_view trigger, double from) {
        // `from` leaves out the same trigger fired in an earlier round by a clone with the same
        // path.
        for (const TriggerRecord& r : TriggerLog::Of(f.stage).records())
            if (r.object == object && r.trigger == trigger && r.time >= from) return r.time;
        return -1;
    }
    size_t BurstRestarts() { return size_t(std::count(Journal().begin(), Journal().end(), "Burst.OnActivate")); }
    Vector3 LocalPosition(Doll& doll) { return doll.transform().localPosition(); }
};

TEST_F(Dolls, TheXDollTakesOneTouchOnlyWhenReadyAndMovesHalfASecondLater) {
    Doll& doll = XDoll();
    doll.TouchDoll();
    EXPECT_EQ(doll.dollState, DollState::app) << "not ready yet";
    EXPECT_EQ(Heard("Audio/Morvane/touchdoll"), 0u);

    doll.SetReadyTouch();
    doll.TouchDoll();
    doll.TouchDoll();
    EXPECT_EQ(doll.dollState, DollState::afterTouch);
    EXPECT_EQ(Heard("Audio/Morvane/touchdoll"), 1u) << "a second touch during the move does nothing";
    EXPECT_EQ(Fired("Device/DollPos/XDoll(Clone)"), (Names{"app", "touch"}));
    EXPECT_FALSE(Active("Device/DollPos/XDoll(Clone)/Zfx1"));
    EXPECT_TRUE(Active("Device/DollPos/XDoll(Clone)/Zfx2"));

    // Stops one frame short of the half-second wait. The next step covers that frame, the 0.25 s
    // move and one frame to spare.
    f.stage.Step(0.5 - Stage::kFixedStep);
    EXPECT_EQ(LocalPosition(doll), (Vector3{0, 0, 0})) << "still waiting";
    EXPECT_FALSE(doll.axisConstrainedDragger->enabled);
    f.stage.Step(0.25 + 2 * Stage::kFixedStep);
    EXPECT_EQ(LocalPosition(doll), (Vector3{-1.12f, 6.6f, 0}));
    EXPECT_EQ(doll.transform().localScale(), (Vector3{0.85f, 0.85f, 0.85f}));
    EXPECT_EQ(doll.dollState, DollState::readyMove);
    EXPECT_TRUE(doll.axisConstrainedDragger->enabled);
}

TEST_F(Dolls, OtherDollsMoveAtOnceWithTheirOwnSound) {
    struct Case {
        const char* templateName;
        const char* sound;
    };
    // XcyDoll has isEx set and RelDoll neither isEx nor isHenshin; XDoll, which waits before it
    // moves, has isHenshin.
    for (Case c : {Case{"XcyDoll", "Audio/Morvane/touchdoll"}, Case{"RelDoll", "Audio/take1"}}) {
        Doll& doll =
            *f.stage.Clone(f.Find(std::string("@") + c.templateName), device.dollPos.get())->GetComponent<Doll>();
        // The doll was cloned straight from its template, so no opening has fired "app" on it and
        // its trigger list must still be empty below.
        doll.SetReadyTouch();
        doll.TouchDoll();
        EXPECT_EQ(Heard(c.sound), 1u) << c.templateName;
        EXPECT_EQ(Fired(std::string("Device/DollPos/") + c.templateName + "(Clone)"), Names{}) << "no touch trigger";
        Frame();
        Frame();
        // Two frames are enough to tell: a doll that waited half a second first would still be at
        // the origin.
        EXPECT_NE(LocalPosition(doll), (Vector3{0, 0, 0})) << c.templateName << " is moving";
        f.stage.Step(0.25);
        EXPECT_EQ(doll.dollState, DollState::readyMove) << c.templateName;
    }
}

struct VideoSwitchCase {
    bool on;
    const char* sound;
};

TEST_F(Dolls, TheTransformationPlaysItsTimelineWithOrWithoutVideo) {
    for (VideoSwitchCase c : {VideoSwitchCase{false, "Audio/X"}, VideoSwitchCase{true, "Audio/Xshort"}}) {
        SCOPED_TRACE(c.on ? "video switch on" : "video switch off");
        device.Back();
        Journal().clear();
        SwitchVideo(c.on);
        Doll& doll = XDoll();
        Ref<LightningLines> lightning = device.lightningLines;
        const double start = Now();
        doll.ToHenshin();
        EXPECT_EQ(Heard(c.sound), 1u);
        EXPECT_EQ(Fired("Device/Sth").back(), "sth");
        EXPECT_FALSE(doll.axisConstrainedDragger->enabled);

        // A rebuild draws each line's width and colour anew; a pass end keeps them.
        const auto look = [&] {
            const LineEffect::Line& l = *lightning->lines().front();
            return std::pair(l.lr->startWidth, l.color);
        };
        auto shown = look();
        std::vector<double> bursts = When(7, [&] {
            auto now = look();
            // Stores the new look and compares it with the one before, so each rebuild is reported
            // on a single frame.
            return std::exchange(shown, now) != now;
        });
        ASSERT_EQ(bursts.size(), 3u);
        EXPECT_NEAR(bursts[0], 2.0, 1e-6);
        EXPECT_NEAR(bursts[1], 2.5, 1e-6);
        EXPECT_NEAR(bursts[2], 3.0, 1e-6);
        EXPECT_TRUE(lightning->isPlaying());
        EXPECT_EQ(BurstRestarts(), 3u);
        EXPECT_NEAR(FiredAt("Device/DollPos/XDoll(Clone)", "disapp", start) - start, 3.5, 1e-6);

        // Events are kept for the life of the stage, so the round with the switch off has to come
        // first: after a round with video, its checks for no play and no open would fail. The 7 s
        // watched above reach past the 6.25 s at which the video starts.
        std::vector<VideoEvent> plays = NullVideo::Of(f.stage)->Events(VideoEvent::Kind::play, "Video/X");
        if (c.on) {
            ASSERT_EQ(plays.size(), 1u);
            EXPECT_NEAR(plays[0].time - start, 6.25, 1e-6);
        } else {
            EXPECT_TRUE(plays.empty());
            EXPECT_TRUE(NullVideo::Of(f.stage)->Events(VideoEvent::Kind::open).empty()) << "nothing prepared";
        }
        VideoManager::instance->StopVideo();
    }
}

TEST_F(Dolls, ThePowerUpDollFiresTheDeviceThenDisappearsASecondLater) {
    // Sets the state by hand, so the doll can be brought on without a first transformation.
    device.morvaneState = MorvaneState::afterHenshin;
    device.InitXcyDoll();
    Doll& doll = *device.curDoll;
    doll.ToHenshin();
    EXPECT_EQ(Heard("Audio/Xtb/PowerUp"), 1u);
    EXPECT_EQ(Fired("Device/SthEx"), Names{"sth"});
    // One frame short of the second, then that frame, which ties "disapp" to the end of the
    // second.
    f.stage.Step(1.0 - Stage::kFixedStep);
    EXPECT_EQ(Fired("Device/DollPos/XcyDoll(Clone)"), Names{"app"});
    Frame();
    EXPECT_EQ(Fired("Device/DollPos/XcyDoll(Clone)"), (Names{"app", "disapp"}));
}

TEST_F(Dolls, APartnerDollSummonsItsPartnerReplacingTheLastOne) {
    for (VideoSwitchCase c : {VideoSwitchCase{false, "Audio/rel"}, VideoSwitchCase{true, "Audio/relShort"}}) {
        SCOPED_TRACE(c.on ? "video switch on" : "video switch off");
        SwitchVideo(c.on);
        // Empty in the first round and the first round's partner in the second. A Ref turns false
        // once its object is destroyed, which the last check on it uses.
        Ref<GameObject> before = device.curPartner;
        CyberCard& card = NewCard("PartnerCard");
        Doll& doll = *f.stage.Clone(f.Find("@RelDoll"), device.dollPos.get())->GetComponent<Doll>();
        const size_t videosBefore = NullVideo::Of(f.stage)->Events(VideoEvent::Kind::play, "Video/Rel").size();
        doll.ToHenshin();
        EXPECT_TRUE(Active("Device/Rel"));
        EXPECT_EQ(Heard(c.sound), 1u);
        EXPECT_EQ(Fired("Device/CardPos/PartnerCard(Clone)").back(), "rel");
        (void)card;

        f.stage.Step(2.3);
        EXPECT_EQ(device.curPartner, before) << "not yet";
        f.stage.Step(3 * Stage::kFixedStep);  // 2.335 s lies within the third of these frames
        ASSERT_TRUE(device.curPartner);
        EXPECT_NE(device.curPartner, before);
        EXPECT_EQ(device.curPartner->transform().parent(), device.partnerPos.get());
        EXPECT_EQ(Fired("PartnerPos/Partner(Clone)").back(), "app");
        EXPECT_EQ(Fired("Device/DollPos/RelDoll(Clone)").back(), "disapp");
        EXPECT_TRUE(Active("Canvas/RemoveRelIcon"));
        // The replaced partner is still there in the frame of the change and goes with the next
        // one.
        Frame();
        EXPECT_FALSE(before) << "the previous partner is gone";
        EXPECT_EQ(NullVideo::Of(f.stage)->Events(VideoEvent::Kind::play, "Video/Rel").size() - videosBefore,
                  c.on ? 1u : 0u);
        VideoManager::instance->StopVideo();
    }
}

TEST_F(Dolls, DollVoiceLinesAndAnEmptyList) {
    Doll& doll = XDoll();
    doll.PlayDollVoice();
    EXPECT_FALSE(Tip::instance->isShow) << "an empty list says nothing";
    // Borrows a clip from the card template, so the line needs no sound of its own.
    doll.audioClipsV = {{f.Get<CyberCard>("@ArmorCard").audioClipsV.front().audioClip, "doll says"}};
    doll.PlayDollVoice();
    EXPECT_EQ(f.Get<RichText>("Canvas/Caption").text, "doll says");
    EXPECT_EQ(doll.vIndex, 0);
}

}  // namespace
}  // namespace ts::test
