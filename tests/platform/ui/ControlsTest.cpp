/*
 * Checks toggles, sliders, scroll views and buttons, driven by direct calls, by a simulated
 * pointer and by event bindings written in stage text. Pointer tests need a GraphicRaycaster on
 * the canvas and an Image on what is to be pressed, and they run Frame first so that rects are
 * laid out, then again before reading results. Expected positions are screen pixels on a 1920 x
 * 1080 scene whose centre is (960, 540).
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/StageLoader.h"
#include "platform/render/TestScene.h"
#include "ui/Button.h"
#include "ui/GraphicRaycaster.h"
#include "ui/Image.h"
#include "ui/RectMask.h"
#include "ui/ScrollRect.h"
#include "ui/Slider.h"
#include "ui/Toggle.h"

namespace ts::test {
namespace {

// Records the values a hook sends, in order. The listener captures this, so a Heard must stay
// alive and at the same address for as long as the hook may fire.
struct Heard {
    std::vector<Value> values;
    void Listen(Hook& h) {
        h.AddListener([this](const Value& v) { values.push_back(v); });
    }
};

TEST(Toggle, NotifiesEveryChangeOfStateWithTheNewState) {
    TestScene scene;
    Canvas& canvas = scene.AddCanvas();
    canvas.gameObject().AddComponent<GraphicRaycaster>();
    GameObject& go = scene.AddRect("Switch", canvas.gameObject(), {0, 0}, {100, 50});
    go.AddComponent<Image>();
    auto* toggle = go.AddComponent<Toggle>();
    auto* check = scene.AddRect("Check", go, {0, 0}, {20, 20}).AddComponent<Image>();
    toggle->graphic = check;
    Heard heard;
    heard.Listen(toggle->onValueChanged);
    scene.Frame();
    EXPECT_TRUE(toggle->isOn());

    // A new toggle starts on, so setting true changes nothing. Setting false sends one value, and
    // the silent call turns it on again without one, which leaves exactly {false} and a toggle
    // that is on for the click below.
    toggle->SetIsOn(true);  // no change
    toggle->SetIsOn(false);
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_EQ(heard.values, (std::vector<Value>{false}));
    scene.pointer().PressOn("Canvas/Switch/Check");  // the check mark passes the click to its toggle
    scene.pointer().Release();
    scene.Frame();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(heard.values, (std::vector<Value>{false, false}));
    // The check mark still has a draw item while the toggle is off; it is hidden through an alpha
    // of 0, so Find must not return null here.
    EXPECT_EQ(scene.frame().VerticesOf(*scene.frame().Find(*check))[0].color.a, 0);  // hidden while off

    toggle->interactable = false;
    scene.pointer().PressOn("Canvas/Switch");
    scene.pointer().Release();
    scene.Frame();
    EXPECT_FALSE(toggle->isOn());
    // The press on a toggle that is not interactable changes neither the state nor the count,
    // which stays at the two earlier values.
    EXPECT_EQ(heard.values.size(), 2u);
}

// One call on the slider, the value expected after it, and whether it must notify.
struct SliderStep {
    const char* what;
    void (*act)(Slider&);
    float value;
    bool notified;
};

TEST(Slider, KeepsItsValueInRangeAndRoundedAndNotifiesChanges) {
    // The steps share one slider and run in order, each starting from the value the last one left,
    // so moving or removing a row changes what later rows mean. For example, the silent 7 is what
    // the new maximum of 3 pulls down to 3 with a notification. With the minimum then set to 5 the
    // range is 5 to 3; 3 is still one of its ends and stays.
    const SliderStep steps[] = {
        {"whole numbers round half to even", [](Slider& s) { s.SetValue(2.5f); }, 2, true},
        {"up to even", [](Slider& s) { s.SetValue(3.5f); }, 4, true},
        {"the same value again", [](Slider& s) { s.SetValue(4.2f); }, 4, false},
        {"above the maximum", [](Slider& s) { s.SetValue(11); }, 10, true},
        {"below the minimum", [](Slider& s) { s.SetValue(-1); }, 0, true},
        {"not a number is ignored", [](Slider& s) { s.SetValue(std::nanf("")); }, 0, false},
        {"silently", [](Slider& s) { s.SetValueWithoutNotify(7); }, 7, false},
        {"a smaller range moves the value", [](Slider& s) { s.SetMaxValue(3); }, 3, true},
        {"fractions again", [](Slider& s) { s.SetWholeNumbers(false); }, 3, false},
        {"reversed range clamps between its ends", [](Slider& s) { s.SetMinValue(5); }, 3, false},
        {"inside the reversed range", [](Slider& s) { s.SetValue(4.25f); }, 4.25f, true},
    };
    TestScene scene;
    // No canvas, rect or frame is involved: the setters clamp, round and notify at once.
    auto* slider = scene.Add("Volume").AddComponent<Slider>();
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    Heard heard;
    heard.Listen(slider->onValueChanged);
    for (const SliderStep& step : steps) {
        SCOPED_TRACE(step.what);
        // Forget the previous step's values so that the checks below count what this step alone
        // sent.
        heard.values.clear();
        step.act(*slider);
        EXPECT_FLOAT_EQ(slider->value(), step.value);
        if (step.notified) {
            ASSERT_EQ(heard.values.size(), 1u);
            EXPECT_EQ(heard.values[0], Value(step.value));
        } else {
            EXPECT_TRUE(heard.values.empty());
        }
    }
}

TEST(Slider, FollowsThePointerAlongItsArea) {
    TestScene scene;
    Canvas& canvas = scene.AddCanvas();
    canvas.gameObject().AddComponent<GraphicRaycaster>();
    GameObject& go = scene.AddRect("Volume", canvas.gameObject(), {0, 0}, {400, 40});
    go.AddComponent<Image>();
    auto* slider = go.AddComponent<Slider>();
    // Half as wide as the slider's own rect, so the test can tell which of them the pointer is
    // measured against. At x = 910 the area, which spans 860 to 1060, gives 50 / 200 = 0.25, while
    // the slider's rect would give 150 / 400 = 0.375.
    GameObject& area = scene.AddRect("Area", go, {0, 0}, {200, 20});
    GameObject& handle = scene.AddRect("Handle", area, {0, 0}, {20, 20});
    slider->handleRect = Ref<RectTransform>(static_cast<RectTransform*>(&handle.transform()));
    scene.Frame();
    scene.pointer().Press({960 - 50, 540});  // a quarter of the way along the 200-wide area
    scene.Frame();
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // 1260 also lies outside the slider's rect, which ends at 1160; once pressed, the slider keeps
    // following the pointer and clamps to 1.
    scene.pointer().Move({960 + 300, 540});  // past the end
    scene.Frame();
    EXPECT_FLOAT_EQ(slider->value(), 1);
    // The handle is placed through its anchors, whose x equals the value's share of the range.
    EXPECT_FLOAT_EQ(slider->handleRect->anchorMin().x, 1);
    scene.pointer().Release();
    scene.Frame();
}

TEST(ScrollRect, DragsItsContentButKeepsTheViewportCovered) {
    TestScene scene;
    Canvas& canvas = scene.AddCanvas();
    canvas.gameObject().AddComponent<GraphicRaycaster>();
    GameObject& view = scene.AddRect("List", canvas.gameObject(), {0, 0}, {200, 100});
    view.AddComponent<Image>();
    view.AddComponent<RectMask>();
    auto* scroll = view.AddComponent<ScrollRect>();
    // The view covers y 490 to 590 on the screen. The content is 300 high with its centre at 440,
    // so it covers 290 to 590 and can only move up from here.
    GameObject& content = scene.AddRect("Content", view, {0, -100}, {200, 300});  // top edge at the view's top
    auto* entry = scene.AddRect("Entry", content, {0, 140}, {200, 20}).AddComponent<Button>();
    entry->gameObject().AddComponent<Image>();
    int clicks = 0;
    entry->onClick.AddListener([&](const Value&) { ++clicks; });
    auto& rt = static_cast<RectTransform&>(content.transform());
    scroll->content = &rt;
    scene.Frame();

    // This lands on the entry button, whose centre starts at 440 + 140 = 580, so the press could
    // become either a click or a drag.
    scene.pointer().Press({960, 580});
    scene.pointer().Move({960, 640});  // 60 up: the content follows
    scene.Frame();
    // The content moves by the pointer's distance: -100 + 60 = -40.
    EXPECT_FLOAT_EQ(rt.anchoredPosition().y, -40);
    scene.pointer().Move({960, 900});  // far up: held at the content's bottom edge
    scene.pointer().Release();
    scene.Frame();
    // 320 up in total would give 220, but the position is held to plus or minus (300 - 100) / 2.
    // At 100 the content covers 490 to 790 and its bottom meets the view's bottom.
    EXPECT_FLOAT_EQ(rt.anchoredPosition().y, 100);
    EXPECT_EQ(clicks, 0);  // the drag took the press
    PointerInput& p = *PointerInput::Of(scene.stage);
    // The content has no Image and does not catch the pointer, so the hit falls through to the
    // view behind it.
    EXPECT_EQ(p.HitTest({960, 540}).get(), &view);
    EXPECT_FALSE(p.HitTest({960, 780}));  // the entry is there, scrolled out of the view and masked
    view.GetComponent<RectMask>()->enabled = false;
    // The entry now sits at 640 + 140 = 780. Turning the mask off lets the hit test reach it at
    // once, without another frame.
    EXPECT_EQ(p.HitTest({960, 780}).get(), &entry->gameObject());
}

TEST(Controls, AreBoundFromStageFiles) {
    TestScene scene;
    // Bindings name their target by its path from the root. A call with its own arg passes that
    // value, as Go does with 2; Switch gives none, so Mirror receives the toggle's new state. Go
    // stands 300 units aside to keep its press clear of the controls at the centre.
    StageLoadResult load = LoadStageText(scene.stage, R"({"objects": [
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
         "children": [
            {"name": "Switch", "rect": {}, "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false,
                "onValueChanged": [{"target": "Canvas/Mirror", "op": "SetIsOn"}]}]},
            {"name": "Mirror", "rect": {}, "components": [{"type": "Toggle"}]},
            {"name": "Level", "rect": {}, "components": [{"type": "Slider", "maxValue": 5, "value": 9}]},
            {"name": "Go", "rect": {"anchoredPosition": [300, 0]}, "components": [{"type": "Image"},
                {"type": "Button", "onClick": [{"target": "Canvas/Level", "op": "SetValue", "arg": 2}]}]}]}]})",
                                         "stage.json", ".");
    // The message after << is evaluated only when the assertion fails, so errors[0] is not read
    // from an empty list.
    ASSERT_TRUE(load.errors.empty()) << load.errors[0];
    auto& mirror = *scene.stage.Find("Canvas/Mirror")->GetComponent<Toggle>();
    auto& level = *scene.stage.Find("Canvas/Level")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(level.value(), 5);  // a stored value outside the range reads clamped
    scene.Frame();
    scene.pointer().PressOn("Canvas/Switch");
    scene.pointer().Release();
    scene.pointer().PressOn("Canvas/Go");
    scene.pointer().Release();
    scene.Frame();
    EXPECT_TRUE(mirror.isOn());
    EXPECT_FLOAT_EQ(level.value(), 2);
}

TEST(Controls, ShowAndHideObjectsFromStageFiles) {
    TestScene scene;
    // Panel is written as inactive, and Close is its child, so Close can be pressed only after
    // Open has shown the panel. Open and Switch stand 300 units to the sides, beyond the panel's
    // half width of 200, and stay reachable while it is shown.
    StageLoadResult load = LoadStageText(scene.stage, R"({"objects": [
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
         "children": [
            {"name": "Open", "rect": {"anchoredPosition": [-300, 0]}, "components": [{"type": "Image"},
                {"type": "Button", "onClick": [{"target": "Canvas/Panel", "op": "SetActive", "arg": true}]}]},
            {"name": "Panel", "rect": {"sizeDelta": [400, 400]}, "active": false, "children": [
                {"name": "Close", "rect": {}, "components": [{"type": "Image"},
                    {"type": "Button", "onClick": [{"target": "Canvas/Panel", "op": "SetActive", "arg": false}]}]}]},
            {"name": "Switch", "rect": {"anchoredPosition": [300, 0]}, "components": [{"type": "Image"},
                {"type": "Toggle", "onValueChanged": [{"target": "Canvas/Lamp", "op": "SetActive"}]}]},
            {"name": "Lamp", "rect": {"anchoredPosition": [0, 300]}}]}]})",
                                         "stage.json", ".");
    ASSERT_TRUE(load.errors.empty()) << load.errors[0];
    // Find also returns objects that are inactive; Panel is still hidden at this point.
    const GameObject& panel = *scene.stage.Find("Canvas/Panel");
    const GameObject& lamp = *scene.stage.Find("Canvas/Lamp");
    // A failed ASSERT_TRUE in here leaves the lambda, not the test, so the checks after a missed
    // press still run. The path in the message tells which press missed.
    auto click = [&](const char* path) {
        ASSERT_TRUE(scene.pointer().PressOn(path)) << path;
        scene.pointer().Release();
        scene.Frame();
    };
    scene.Frame();
    click("Canvas/Open");
    EXPECT_TRUE(panel.activeSelf());
    click("Canvas/Panel/Close");
    EXPECT_FALSE(panel.activeSelf()) << "a control inside the object hides it";
    // The toggle starts on by default, so the first click switches it off and the lamp with it;
    // the second brings both back.
    click("Canvas/Switch");
    EXPECT_FALSE(lamp.activeSelf()) << "a call without its own argument takes the toggle's new state";
    click("Canvas/Switch");
    EXPECT_TRUE(lamp.activeSelf());
}

}  // namespace
}  // namespace ts::test
