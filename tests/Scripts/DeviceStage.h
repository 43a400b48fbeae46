#pragma once
// A small stage with the main device and the services it calls, for the device's tests.
namespace ts::test {

inline const char* kDeviceStage = R"({
  "templates": [
    {"name": "XDoll", "components": [{"type": "Animator"}, {"type": "Doll", "animator": "@XDoll"}]},
    {"name": "XcyDoll", "components": [{"type": "Animator"}, {"type": "Doll", "animator": "@XcyDoll"}]},
    {"name": "Hero", "components": [{"type": "Animator"},
                                    {"type": "Character", "Trans": "X", "animator": "@Hero", "itemPos": "@Hero/Items"}],
     "children": [{"name": "Items", "children": [
        {"name": "Chest", "tag": "Armor", "children": [{"name": "Inner", "tag": "Armor"}]},
        {"name": "Arm", "children": [{"name": "Plate", "tag": "Armor"}]}]}]},
    {"name": "Card", "components": [{"type": "CyberCard", "Trans2": "Xzdun"}]}
  ],
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
     "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
    {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager", "audioSourceBgm": "Sound"}]},
    {"name": "Blade", "components": [{"type": "Xtb"}]},
    {"name": "Wand", "components": [{"type": "Flarewand", "Ani": "Wand/Ani"}], "children": [{"name": "Ani"}]},
    {"name": "Canvas", "rect": {"sizeDelta": [1920, 1080]}, "children": [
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
      {"name": "Hybrid25Cards", "rect": {}, "active": false}]},
    {"name": "Device",
     "components": [
       {"type": "Animator"},
       {"type": "Morvane",
        "topAni": "Device/Top", "mainAni": "Device", "sthAni": "Device/Sth", "sthExAni": "Device/SthEx",
        "openEffect": "Device/OpenEffect", "XdollPre": "@XDoll", "XcydollPre": "@XcyDoll",
        "dollPos": "Device/DollPos", "burst": "Device/Burst", "xbg": "Device/Xbg",
        "xlinebg": "Device/LineBg", "xlineRainbowbg": "Device/RainbowBg", "xlineRainbowGoldbg": "Device/RainbowGoldBg",
        "xlineYellowbg": "Device/YellowBg", "xlinePurplebg": "Device/PurpleBg", "baozouline": "Device/BaozouLine",
        "henshinbg": "Canvas/Henshinbg", "xPre": "@Hero", "charPos": "CharPos", "partnerPos": "PartnerPos",
        "toggle": "Canvas/VideoSwitch", "offArmorEffect": "Device/OffArmorEffect",
        "backIcon": "Canvas/BackIcon", "xDollIcon": "Canvas/XDollIcon", "xCyDollIcon": "Canvas/XCyDollIcon",
        "tbIcon": "Canvas/TbIcon", "fwIcon": "Canvas/FwIcon", "removeArmorIcon": "Canvas/RemoveArmorIcon",
        "removeRelIcon": "Canvas/RemoveRelIcon", "CardIcon": "Canvas/CardIcon",
        "hybrid25Cards": "Canvas/Hybrid25Cards", "yzz": "Device/Yzz",
        "enterBaozou": "Canvas/EnterBaozou", "exitBaozou": "Canvas/ExitBaozou",
        "ZdunVsAlw": "Device/ZdunVsAlw", "bgMeta": "Device/BgMeta", "cardPos": "Device/CardPos"}],
     "children": [
       {"name": "Top", "components": [{"type": "Animator"}]},
       {"name": "Sth", "components": [{"type": "Animator"}]},
       {"name": "SthEx", "components": [{"type": "Animator"}]},
       {"name": "OpenEffect"}, {"name": "DollPos"}, {"name": "CardPos"}, {"name": "Burst", "active": false},
       {"name": "Xbg", "active": false}, {"name": "LineBg", "active": false}, {"name": "RainbowBg", "active": false},
       {"name": "RainbowGoldBg", "active": false}, {"name": "YellowBg", "active": false},
       {"name": "PurpleBg", "active": false}, {"name": "BaozouLine", "active": false},
       {"name": "OffArmorEffect", "active": false}, {"name": "Yzz", "active": false},
       {"name": "ZdunVsAlw", "active": false}, {"name": "BgMeta"}]},
    {"name": "CharPos"},
    {"name": "PartnerPos"}
  ]
})";

}  // namespace ts::test
