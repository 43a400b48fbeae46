#include "ProblemsOverlay.h"

#include <algorithm>

#include "core/RectTransform.h"
#include "core/Stage.h"
#include "render/Screen.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace ts {
namespace {

// Canvas units. A square reference scales by the screen's shorter side: the same size of
// text on a phone held either way.
constexpr float kReference = 800;
constexpr float kMargin = 12, kPadding = 14;
constexpr int kFontSize = 19;
constexpr float kLineHeight = kFontSize * 1.3f;
constexpr float kCharWidth = kFontSize * 0.52f;  // an average glyph's advance, for wrapping
constexpr size_t kMostLines = 16;                // messages shown; a count says how many more

RectTransform& RectOf(GameObject& go) { return static_cast<RectTransform&>(go.transform()); }

}  // namespace

void ProblemsOverlay::Hide(Stage& stage) {
    for (Transform* root : stage.roots())
        if (root->gameObject().name == kName) {
            stage.DestroyImmediate(&root->gameObject());
            return;
        }
}

void ProblemsOverlay::Show(Stage& stage, const std::string& title, const std::vector<std::string>& lines) {
    Hide(stage);
    std::string text;  // plain: a message may hold anything that looks like a tag
    const size_t shown = std::min(lines.size(), kMostLines);
    for (size_t i = 0; i < shown; ++i) text += (i ? "\n" : "") + lines[i];
    if (lines.size() > shown) text += "\n… and " + std::to_string(lines.size() - shown) + " more (on the console)";

    const Vector2 screen = Screen::SizeOf(stage);
    const float scale = std::max(1e-3f, std::min(screen.x, screen.y) / kReference);
    const Vector2 canvas = screen / scale;
    const float textWidth = std::max(kCharWidth, canvas.x - 2 * (kMargin + kPadding));
    const auto perLine = std::max<size_t>(1, size_t(textWidth / kCharWidth));
    size_t rows = 1 + (lines.size() > shown);  // the title, the count of those left out
    for (size_t i = 0; i < shown; ++i) rows += std::max<size_t>(1, (lines[i].size() + perLine - 1) / perLine);
    const float height = std::min(canvas.y - 2 * kMargin, float(rows) * kLineHeight + 2 * kPadding);

    // Made inactive and switched on once set up, so that its hooks see it whole.
    GameObject* root = stage.CreateObject(kName, nullptr, true);
    root->SetActive(false);
    auto* c = root->AddComponent<Canvas>();
    c->referenceResolution = {kReference, kReference};
    c->screenMatchMode = ScreenMatchMode::Expand;
    c->sortingOrder = 32767;

    GameObject* panel = stage.CreateObject("Panel", &root->transform(), true);
    RectTransform& pr = RectOf(*panel);
    pr.setAnchorMin({0, 1});
    pr.setAnchorMax({1, 1});
    pr.setPivot({0.5f, 1});
    pr.setSizeDelta({-2 * kMargin, height});
    pr.setAnchoredPosition({0, -kMargin});
    auto* back = panel->AddComponent<Image>();
    back->color = Color{0.22f, 0.02f, 0.03f, 0.9f};
    back->raycastTarget = false;

    auto label = [&](const char* name, const std::string& what, FontStyle style) {
        GameObject* go = stage.CreateObject(name, &panel->transform(), true);
        auto* t = go->AddComponent<Text>();
        t->text = what;
        t->fontSize = kFontSize;
        t->fontStyle = style;
        t->color = Color{1, 0.93f, 0.9f, 1};
        t->raycastTarget = false;
        return &RectOf(*go);
    };
    RectTransform* head = label("Title", title, FontStyle::Bold);
    head->setAnchorMin({0, 1});
    head->setAnchorMax({1, 1});
    head->setPivot({0.5f, 1});
    head->setSizeDelta({-2 * kPadding, kLineHeight});
    head->setAnchoredPosition({0, -kPadding});
    RectTransform* body = label("Messages", text, FontStyle::Normal);
    body->setAnchorMin({0, 0});
    body->setAnchorMax({1, 1});
    body->setSizeDelta({-2 * kPadding, -2 * kPadding - kLineHeight});
    body->setAnchoredPosition({0, -kLineHeight / 2});
    root->SetActive(true);
}

}  // namespace ts
