/*
 * Supplies the scene text, the card templates, the asset list and the fixture that the device's
 * tests share. The text runs through DeviceStageWith, which parses it, adds templates, lets the
 * caller edit the tree and turns it back into text; DeviceTest hands that to StageFixture and then
 * looks the device up by its path. Throughout, a path with a leading "@" means a template and one
 * without it an object of the scene. The fixture's short queries read what the stage has recorded
 * so far, so a test acts, steps the stage and then asks.
 */
#pragma once
// A small stage with the main device and the services it calls, for the device's tests. It
// names no asset, so that any test can load it; DeviceStageWith adds templates that do (cards
// with their clips), with DeviceAssets to write them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Morvane.h"
#include "anim/TriggerLog.h"
#include "backends/null/NullAudio.h"
#include "reflect/FieldTraits.h"
#include "support/StageFixture.h"

namespace ts::test {

// Dolls are touched where they come up and dragged up their Y axis to 8.6; cards are taken to
// y 6.57 and dragged down to 3. The camera shows y from -10 to 10.
inline const char* kDeviceStage = R"({
  "templates": [
    {"name": "XDoll",
     "components": [{"type": "Animator"}, {"type": "BoxCollider2D"},
                    {"type": "PointerHooks", "onPointerDown": [{"target": "@XDoll", "op": "TouchDoll"}]},
                    {"type": "AxisConstrainedDragger", "enabled": false, "moveAxis": "Y", "min": -10, "max": 8.6,
                     "resetOnRelease": false, "onMaxEvent": [{"target": "@XDoll", "op": "ToHenshin"}]},
                    {"type": "Doll", "animator": "@XDoll", "isHenshin": true, "zfx1": "@XDoll/Zfx1",
                     "zfx2": "@XDoll/Zfx2", "axisConstrainedDragger": "@XDoll"}],
     "children": [{"name": "Zfx1"}, {"name": "Zfx2", "active": false}]},
    {"name": "XcyDoll",
     "components": [{"type": "Animator"},
                    {"type": "AxisConstrainedDragger", "enabled": false, "moveAxis": "Y", "resetOnRelease": false},
                    {"type": "Doll", "animator": "@XcyDoll", "isEx": true, "axisConstrainedDragger": "@XcyDoll"}]},
    {"name": "Partner", "components": [{"type": "Animator"}]},
    {"name": "Hero", "components": [{"type": "Animator"}, {"type": "AudioSource"},
                                    {"type": "Character", "Trans": "X", "animator": "@Hero", "itemPos": "@Hero/Items",
                                     "xiongPos": "@Hero/Items/XiongPos", "leftarmPos": "@Hero/Items/LeftArmPos",
                                     "rightarmPos": "@Hero/Items/RightArmPos", "lefthandPos": "@Hero/Items/LeftHandPos",
                                     "righthandPos": "@Hero/Items/RightHandPos",
                                     "rightdownlegPos": "@Hero/Items/RightDownLegPos",
                                     "leftdownlegPos": "@Hero/Items/LeftDownLegPos", "yellowJsq": "@Hero/YellowJsq"}],
     "children": [{"name": "Items", "children": [
        {"name": "Chest", "tag": "Armor", "children": [{"name": "Inner", "tag": "Armor"}]},
        {"name": "Arm", "children": [{"name": "Plate", "tag": "Armor"}]},
        {"name": "XiongPos"}, {"name": "LeftArmPos"}, {"name": "RightArmPos"}, {"name": "LeftHandPos"},
        {"name": "RightHandPos"}, {"name": "RightDownLegPos"}, {"name": "LeftDownLegPos"}]},
      {"name": "YellowJsq", "active": false}]},
    {"name": "Card", "components": [{"type": "CyberCard", "Trans2": "Xzdun"}]},
    {"name": "Piece", "tag": "Armor", "components": [{"type": "Animator"}]},
    {"name": "Effect", "components": [{"type": "Animator"}]},
    {"name": "EffectLine"},
    {"name": "MaxLight"}
  ],
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "orthographicSize": 10}, {"type": "CameraShake"}, {"type": "Physics2DRaycaster"}]},
    {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager", "audioSourceBgm": "Sound"}]},
    {"name": "Blade", "components": [{"type": "Xtb", "img": "Blade/Img"}], "children": [{"name": "Img", "active": false}]},
    {"name": "Wand", "components": [{"type": "Flarewand", "Ani": "Wand/Ani", "animator": "Wand/Ani", "bgLine": "Wand/BgLine",
                                     "flare": "Wand/Ani/Flare", "wand": "Wand/Ani/Wand", "flarePos1": "Wand",
                                     "wandPos1": "Wand", "flarePos2": "Wand", "wandPos2": "Wand"}],
     "children": [{"name": "Ani", "components": [{"type": "Animator"}], "children": [{"name": "Flare"}, {"name": "Wand"}]},
                  {"name": "BgLine"}]},
    {"name": "Composer", "components": [{"type": "HybridArmor"}]},
    {"name": "Canvas", "rect": {"sizeDelta": [1920, 1080]},
     "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}], "children": [
      {"name": "Henshinbg", "rect": {}, "active": false, "components": [{"type": "Image"}]},
      {"name": "VideoSwitch", "rect": {}, "components": [{"type": "Toggle"}]},
      {"name": "BackIcon", "rect": {}, "active": false},
      {"name": "XDollIcon", "rect": {}, "active": false},
      {"name": "XCyDollIcon", "rect": {}, "active": false},
      {"name": "TbIcon", "rect": {}, "active": false},
      {"name": "FwIcon", "rect": {}, "active": false},
      {"name": "RemoveArmorIcon", "rect": {}, "active": false},
      {"name": "RemoveRelIcon", "rect": {}, "active": false},
      {"name": "CardIcon", "rect": {}},
      {"name": "EnterBaozou", "rect": {}, "active": false},
      {"name": "ExitBaozou", "rect": {}, "active": false},
      {"name": "Hybrid25Cards", "rect": {}, "active": false},
      {"name": "Caption", "rect": {}, "components": [{"type": "RichText", "raycastTarget": false}]},
      {"name": "Close", "rect": {}, "active": false},
      {"name": "Skip", "rect": {}, "active": false}]},
    {"name": "Video", "components": [
      {"type": "VideoPlayer"},
      {"type": "VideoManager", "SkioImage": "Canvas/Skip", "graphicRaycaster": "Canvas:GraphicRaycaster",
       "physics2DRaycaster": "Main Camera:Physics2DRaycaster"}]},
    {"name": "Tip", "components": [
      {"type": "AudioSource"}, {"type": "Tip", "textMesh": "Canvas/Caption", "CloseButton": "Canvas/Close", "audioSource": "Tip"}]},
    {"name": "Device",
     "components": [
       {"type": "Animator"},
       {"type": "Morvane",
        "topAni": "Device/Top", "mainAni": "Device", "sthAni": "Device/Sth", "sthExAni": "Device/SthEx",
        "openEffect": "Device/OpenEffect", "XdollPre": "@XDoll", "XcydollPre": "@XcyDoll",
        "dollPos": "Device/DollPos", "lightningLines": "Device/Lightning", "burst": "Device/Burst", "xbg": "Device/Xbg",
        "xlinebg": "Device/LineBg", "xlineRainbowbg": "Device/RainbowBg", "xlineRainbowGoldbg": "Device/RainbowGoldBg",
        "xlineYellowbg": "Device/YellowBg", "xlinePurplebg": "Device/PurpleBg", "baozouline": "Device/BaozouLine",
        "henshinbg": "Canvas/Henshinbg", "xPre": "@Hero", "charPos": "CharPos", "partnerPos": "PartnerPos",
        "charEffectPos": "Device/CharEffectPos", "multiCharEffectPos": "Device/MultiCharEffectPos",
        "backLight": "Device/BackLight", "toggle": "Canvas/VideoSwitch", "line1": "Device/Line1", "line2": "Device/Line2",
        "yellowInsertLight": "Device/YellowInsertLight", "offArmorEffect": "Device/OffArmorEffect", "rel": "Device/Rel",
        "backIcon": "Canvas/BackIcon", "xDollIcon": "Canvas/XDollIcon", "xCyDollIcon": "Canvas/XCyDollIcon",
        "tbIcon": "Canvas/TbIcon", "fwIcon": "Canvas/FwIcon", "removeArmorIcon": "Canvas/RemoveArmorIcon",
        "removeRelIcon": "Canvas/RemoveRelIcon", "CardIcon": "Canvas/CardIcon",
        "hybrid25Cards": "Canvas/Hybrid25Cards", "MaxLight": "@MaxLight", "yzz": "Device/Yzz",
        "enterBaozou": "Canvas/EnterBaozou", "exitBaozou": "Canvas/ExitBaozou",
        "ZdunVsAlw": "Device/ZdunVsAlw", "bgMeta": "Device/BgMeta", "cardPos": "Device/CardPos"}],
     "children": [
       {"name": "Top", "components": [{"type": "Animator"}]},
       {"name": "Sth", "components": [{"type": "Animator"}]},
       {"name": "SthEx", "components": [{"type": "Animator"}]},
       {"name": "OpenEffect"}, {"name": "DollPos"}, {"name": "CardPos"}, {"name": "Burst", "active": false},
       {"name": "Lightning", "components": [{"type": "LightningLines", "lineCount": 3, "playOnStart": false}]},
       {"name": "Line1", "active": false, "components": [{"type": "LightningLines", "lineCount": 2, "playOnStart": false}]},
       {"name": "Line2", "active": false, "components": [{"type": "LightningLines", "lineCount": 2, "playOnStart": false}]},
       {"name": "Xbg", "active": false}, {"name": "LineBg", "active": false}, {"name": "RainbowBg", "active": false},
       {"name": "RainbowGoldBg", "active": false}, {"name": "YellowBg", "active": false},
       {"name": "PurpleBg", "active": false}, {"name": "BaozouLine", "active": false},
       {"name": "OffArmorEffect", "active": false}, {"name": "Yzz", "active": false},
       {"name": "ZdunVsAlw", "active": false}, {"name": "BgMeta"}, {"name": "Rel", "active": false},
       {"name": "CharEffectPos"}, {"name": "MultiCharEffectPos"}, {"name": "BackLight", "active": false},
       {"name": "YellowInsertLight", "position": [3, 3, 0]}, {"name": "CardOffEffect", "active": false}]},
    {"name": "CharPos"},
    {"name": "PartnerPos"}
  ]
})";

// Cards that come up at y 9 over the device: one with armour (a piece on the left hand from 4 to
// 5 s), one with a partner doll that summons the "Partner".
inline const char* kCards = R"([
  {"name": "ArmorCard", "position": [0, 9, 0],
   "components": [{"type": "Animator"}, {"type": "SpriteRenderer"}, {"type": "AudioSource"}, {"type": "BoxCollider2D"},
                  {"type": "PointerHooks", "onPointerDown": [{"target": "@ArmorCard", "op": "TouchCard"}]},
                  {"type": "AxisConstrainedDragger", "enabled": false, "moveAxis": "Y", "min": 3, "max": 20,
                   "resetOnRelease": false, "onMinEvent": [{"target": "@ArmorCard", "op": "InsertCard"}]},
                  {"type": "CyberCard", "haveArmor": true, "Trans2": "Blaze", "axisConstrainedDragger": "@ArmorCard",
                   "transAudio": "Audio/card/trans", "transAudioShort": "Audio/card/transShort",
                   "insertrelAudio": "Audio/card/insertrel", "transVideo": "Video/Card",
                   "audioClipsA": ["Audio/card/a0", "Audio/card/a1"], "audioClipsB": ["Audio/card/b0"],
                   "audioClipsV": [{"audioClip": "Audio/card/voice0", "words": "card says"}],
                   "charEffect": "@Effect", "charEffectLine": "@EffectLine", "targetoffArmorEffect": "Device/CardOffEffect",
                   "readyTime": 1, "charEffectTime": 3, "finalTime": 8,
                   "armorInfos": [{"startTime": 4, "endTime": 5, "armorPre": "@Piece", "armorType": "lefthand"}]}]},
  {"name": "PartnerCard", "position": [0, 9, 0],
   "components": [{"type": "Animator"}, {"type": "AudioSource"},
                  {"type": "AxisConstrainedDragger", "enabled": false, "moveAxis": "Y", "resetOnRelease": false},
                  {"type": "CyberCard", "haveRel": true, "targetDoll": "@RelDoll", "axisConstrainedDragger": "@PartnerCard",
                   "insertrelAudio": "Audio/card/insertrel"}]},
  {"name": "RelDoll",
   "components": [{"type": "Animator"},
                  {"type": "AxisConstrainedDragger", "enabled": false, "moveAxis": "Y", "resetOnRelease": false},
                  {"type": "Doll", "animator": "@RelDoll", "axisConstrainedDragger": "@RelDoll", "relAudio": "Audio/rel",
                   "relshortAudio": "Audio/relShort", "relVideo": "Video/Rel", "targetChar": "@Partner"}]}
])";

// The scene object of `stage` (parsed stage.json) at a path of names, "Device/Sth" or "@Hero".
inline Json& StageObject(Json& stage, std::string_view path) {
    // The "@" chooses the list to search and is then cut off, because the entries carry plain
    // names: "@Hero" looks for "Hero" among the templates, "Device" for "Device" among the
    // objects.
    bool inTemplates = path.starts_with('@');
    if (inTemplates) path.remove_prefix(1);
    // A pointer, not a reference, because the walk moves it down to the children of each object it
    // finds.
    Json* list = &stage[inTemplates ? "templates" : "objects"];
    Json* found = nullptr;
    // Takes one name a round. "Device/Sth" finds "Device" among the objects, goes on with "Sth" in
    // its children and stops there, as no slash is left. The path must hold at least one name,
    // since it is the loop that sets `found`.
    while (!path.empty()) {
        size_t slash = path.find('/');
        // Without a slash `slash` is npos, and substr then gives the whole rest of the path, which
        // is the last name.
        std::string_view name = path.substr(0, slash);
        // Reset for each name; otherwise a missing child would leave its parent in `found` and the
        // wrong object would be returned.
        found = nullptr;
        // Looks at the whole list without stopping, so if two entries share a name the later one
        // is taken.
        for (Json& o : *list)
            if (o["name"] == name) found = &o;
        // Names the part that failed, not the whole path: for "Device/Nope" the message speaks of
        // "Nope". A mistyped path in a test thus stops while the stage is being put together,
        // before any check runs on it.
        if (!found) throw MissingReference("no object " + std::string(name) + " in the stage");
        // Comes after the search, so that the last name has been looked up as well before the walk
        // ends.
        if (slash == std::string_view::npos) break;
        list = &(*found)["children"];
        path = path.substr(slash + 1);
    }
    // Refers into the caller's tree, so assigning to the result changes the stage itself;
    // WandStage replaces a whole object this way. Use it at once or copy it: adding to the list
    // that holds the object can move the object elsewhere.
    return *found;
}

// The device stage with more templates (a JSON list), then any other change `edit` makes.
inline std::string DeviceStageWith(const std::string& templates, const std::function<void(Json&)>& edit = {}) {
    // Parsed afresh on each call, so the changes one fixture makes cannot reach the stage of
    // another.
    Json stage = Json::parse(kDeviceStage);
    // The added templates join the same list as the built-in ones and may refer to them, as kCards
    // does with "@Effect", "@Piece" and "@Partner". The parsed list is a temporary that lives
    // until the loop ends, so its elements can be moved out.
    for (Json& t : Json::parse(templates)) stage["templates"].push_back(std::move(t));
    // Runs last, so the edit can reach the added templates too. The test for an empty function is
    // needed because calling one throws.
    if (edit) edit(stage);
    return stage.dump();
}

// Every sound and video the device and its figures play, as the stage folder holds them.
inline std::vector<Asset> DeviceAssets() {
    std::vector<Asset> assets;
    // Each entry is a path below the audio folder without its ending: "card/a0" is written as
    // "Audio/card/a0.wav", while the stage and the tests call it "Audio/card/a0". A template that
    // names a new clip needs an entry here or in the list its own test adds.
    for (const char* clip :
         {"start",       "Morvane/open", "Morvane/touchdoll", "take",           "take1",   "X",           "Xshort",
          "off",         "insert",       "cardapp",           "finalEffect",    "hybrid",  "Xtb/PowerUp", "Xtb/Xcyapp",
          "RemoveRel",   "card/trans",   "card/transShort",   "card/insertrel", "card/a0", "card/a1",     "card/b0",
          "card/voice0", "rel",          "relShort",          "hero/a0",        "hero/a1", "hero/b0",     "hero/voice0",
          "doll/voice0", "slot/voice"})
        assets.push_back({std::string("Audio/") + clip + ".wav", 1});
    // The same rule as for the sounds: "Card" becomes "Video/Card.mp4", which the armour card
    // names as "Video/Card".
    for (const char* video : {"X", "Card", "Rel"}) assets.push_back({std::string("Video/") + video + ".mp4", 2});
    return assets;
}

// A device stage with the cards, its assets written, and the questions the device's tests ask.
class DeviceTest : public ::testing::Test {
protected:
    // The default arguments are worked out anew for each test. A derived fixture passes its own
    // text and keeps the queries below: the doll tests change one object of this stage, and the
    // wand tests bring another wand, more templates and a longer asset list.
    explicit DeviceTest(const std::string& stage = DeviceStageWith(kCards),
                        const std::vector<Asset>& assets = DeviceAssets())
        : f(stage, assets) {}

    using Names = std::vector<std::string>;
    // Asks about the whole hierarchy: an object whose own flag is on still counts as hidden while
    // one of its parents is off. The check that "Wand/Ani" is hidden therefore covers both halves
    // below it.
    bool Active(std::string_view path) { return f.Find(path).activeInHierarchy(); }
    // Gives the triggers in the order they were fired, from the start of the stage, so back() is
    // the newest. A clone that has the same path as an earlier one adds to the same list, which is
    // why repeated cases compare the size before and after.
    Names Fired(std::string_view object) { return TriggerLog::Of(f.stage).Fired(object); }
    // Counts the starts of a clip over the whole life of the stage. A test that plays the same
    // clip in several rounds has to take the count first and check the difference.
    size_t Heard(std::string_view clip) { return f.audio().StartCount(clip); }
    // Stage time, which moves on as the tests step the stage. Schedules are checked as differences
    // between two of these readings, so the time spent on setting up does not matter.
    double Now() const { return f.stage.clock().time(); }
    // The smallest time a test moves by. Besides pinning an event to one frame, it gives objects
    // destroyed in the step before time to go, so checks that something is gone often follow it.
    void Frame() { f.stage.Step(Stage::kFixedStep); }
    // Open the device and bring on the basic hero, as the X doll's transformation would.
    void ToHero() {
        device.PressTop();
        // Leaves the opening time to run before the hero is put in by hand. The doll's touch, drag
        // and transformation are skipped, so none of their sounds or triggers are in the records
        // afterwards.
        f.stage.Step(1.1);
        device.InitChar();
        Frame();
    }
    CyberCard& NewCard(const char* templateName = "ArmorCard") {
        // Find needs the "@" to look among the templates. The clone hangs under the device's card
        // position, where tests then find it as, say, "Device/CardPos/PartnerCard(Clone)". It is
        // placed there and not inserted; a test that wants the insertion calls InsertCard itself.
        GameObject* card = f.stage.Clone(f.Find(std::string("@") + templateName), device.cardPos.get());
        // Not checked for null, so the named template must have a CyberCard, as ArmorCard,
        // PartnerCard, Card and the wand tests' XuCard do.
        return *card->GetComponent<CyberCard>();
    }

    // Must stay above `device`: members are built in the order they are declared, and the next one
    // is looked up in this stage.
    StageFixture f;
    // A reference into the stage, found once. Back and the other resets change this same device,
    // so tests can go on using it from round to round.
    Morvane& device = f.Get<Morvane>("Device");
};

}  // namespace ts::test
