/*
 * Runs a stage without a window at each requested screen size and reports controls too small for a
 * finger, controls and texts reaching off the screen, and controls covered by something else.
 * CheckLayouts calls CheckLayout for each screen and prints what was gathered. CheckLayout loads
 * the stage, has LayoutProblemsOf measure it as it stands, then again with each hidden child of a
 * root canvas opened in turn. Cover is found by trying presses through the canvases' own
 * raycasters, which means switching graphics off and on again, so the stage is changed during a
 * check and put back after it.
 */
#include "authoring/LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "backends/sdl/SdlBackend.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "render/Screen.h"
#include "runtime/Log.h"
#include "ui/Canvas.h"
#include "ui/CanvasWalk.h"
#include "ui/GraphicRaycaster.h"
#include "ui/RectMask.h"
#include "ui/ScreenRect.h"
#include "ui/Selectable.h"
#include "ui/Text.h"

namespace ts {
namespace {

// LayoutProblemLine spells this number out in its text, so the two must change together.
constexpr float kFingerDp = 48;
constexpr int kSamples = 5;            // a side of the grid of presses tried over a control
constexpr float kSlackPixels = 0.05f;  // rounding of rectangles laid edge to edge

// Names from the root down, joined by slashes, as in Canvas/Menu/Play.
std::string PathOf(const GameObject& go) {
    std::string path = go.name;
    for (const Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

// Looks only at the stage's root objects; a canvas further down is not listed.
std::vector<Canvas*> RootCanvases(Stage& stage) {
    std::vector<Canvas*> out;
    for (Transform* root : stage.roots())
        if (Canvas* c = root->gameObject().GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->isRootCanvas())
            out.push_back(c);
    return out;
}

// A rectangle of a UI object's own space on the screen: the bounds of its corners.
Rect OnScreen(const RectTransform& rt, const Rect& local) {
    // All four corners are needed because the object may be turned: a square of 100 turned by 45
    // degrees has bounds about 141 wide.
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (Vector2 c : {local.min(), local.max(), Vector2{local.x, local.max().y}, Vector2{local.max().x, local.y}}) {
        const Vector3 p = rt.TransformPoint({c.x, c.y, 0});
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Inside(const Rect& r, Vector2 screen) {
    return r.x >= -kSlackPixels && r.y >= -kSlackPixels && r.max().x <= screen.x + kSlackPixels &&
           r.max().y <= screen.y + kSlackPixels;
}

// Both sides must exceed the slack, so buttons that share an edge or a corner do not count as
// overlapping.
bool Overlap(const Rect& a, const Rect& b) {
    const Rect both = Intersect(a, b);
    return both.width > kSlackPixels && both.height > kSlackPixels;
}

// Larger than the screen counts as well. A rectangle of exactly the screen's size passes both this
// and Inside.
bool Covers(const Rect& r, Vector2 screen) {
    return r.x <= kSlackPixels && r.y <= kSlackPixels && r.max().x >= screen.x - kSlackPixels &&
           r.max().y >= screen.y - kSlackPixels;
}

// The graphic a control is pressed through: its own object's, else the one it shades.
const Graphic* HitGraphicOf(const Selectable& s) {
    if (const Graphic* g = s.GetComponent<Graphic>()) return g;
    return s.targetGraphic.get();
}

// A graphic without a RectTransform gets an empty area at the origin.
Rect HitArea(const Graphic& g) {
    const RectTransform* rt = g.rectTransform();
    return rt ? OnScreen(*rt, g.hitRect()) : Rect{};
}

// The front-most UI graphic's object under a screen point, as a press finds it.
GameObject* HitAt(const std::vector<Canvas*>& canvases, Vector2 at) {
    // The best hit gives way unless it is in front of the new one, so on a tie the later canvas in
    // the list wins. A canvas without an active raycaster takes no presses and is passed over.
    std::optional<PointerHit> best;
    for (Canvas* c : canvases)
        if (auto* tester = c->GetComponent<GraphicRaycaster>(); tester && tester->isActiveAndEnabled())
            if (std::optional<PointerHit> hit = tester->Raycast(at);
                hit && hit->object && (!best || !best->InFrontOf(*hit)))
                best = hit;
    return best ? best->object.get() : nullptr;
}

// A full-screen graphic (a panel's backdrop) stands for the panel: what lies under it is
// meant to be out of reach while it is up.
bool FullScreen(const GameObject& go, Vector2 screen) {
    const Graphic* g = go.GetComponent<Graphic>();
    return g && Covers(HitArea(*g), screen);
}

// What lies over `control` at a screen point, peeled off one layer after another: the
// controls and pictures a press there reaches first go into `above`; true when a backdrop is
// among them.
bool Above(const std::vector<Canvas*>& canvases, const Selectable& control, Vector2 at, Vector2 screen,
           std::vector<const GameObject*>& above) {
    // Each graphic switched off here is remembered, since the stage must come out of this as it
    // went in.
    std::vector<Graphic*> peeled;
    bool backdrop = false;
    while (GameObject* hit = HitAt(canvases, at)) {
        const Selectable* owner = hit->GetComponentInParent<Selectable>();
        // A hit on a child of the control, such as its icon, belongs to the control and ends the
        // search. A hit inside another control is reported as that control, not as the part of it
        // that was struck.
        if (owner == &control) break;
        const GameObject& taker = owner ? owner->gameObject() : *hit;
        if ((backdrop = FullScreen(taker, screen))) break;
        // `above` is shared by all the presses tried over one control, so an object met at several
        // points is listed once.
        if (std::find(above.begin(), above.end(), &taker) == above.end()) above.push_back(&taker);
        Graphic* g = hit->GetComponent<Graphic>();
        // Without a graphic to switch off, the next round would meet the same object again and
        // never end.
        if (!g || !g->raycastTarget) break;
        g->raycastTarget = false;
        peeled.push_back(g);
    }
    // The loop is left by break, not return, so this runs in every case. Only graphics whose flag
    // was true were peeled, so setting true restores them exactly.
    for (Graphic* g : peeled) g->raycastTarget = true;
    return backdrop;
}

}  // namespace

std::vector<LayoutProblem> LayoutProblemsOf(Stage& stage, const std::string& panel) {
    std::vector<LayoutProblem> out;
    const Vector2 screen = Screen::SizeOf(stage);
    const float dp = Screen::DpOf(stage);
    std::vector<Canvas*> canvases = RootCanvases(stage);
    // Canvases with the same sortingOrder keep the order of the stage's roots, which the drawing
    // places below depend on.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // Every graphic's place in the drawing, later on top, and the texts among them.
    std::map<const Graphic*, size_t> drawn;
    std::vector<const Text*> texts;
    for (Canvas* canvas : canvases) {
        // Comes before this canvas's graphics are walked and before anything is measured.
        canvas->Fit();
        ForEachGraphic(*canvas, [&](Graphic& g, const Rect*) {
            // The map's size before the insertion is the graphic's place: 0, 1, 2 and on through
            // all canvases. One met twice keeps its first place.
            drawn.emplace(&g, drawn.size());
            if (auto* t = dynamic_cast<const Text*>(&g); t && !t->text.empty()) texts.push_back(t);
        });
    }
    // Rectangles are in pixels and reported in dp: 96 pixels at 2 pixels per dp are 48.
    auto problem = [&](const GameObject& go, const Rect& r, std::string kind, std::string other = {}) {
        out.push_back({std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)), panel, PathOf(go),
                       std::move(kind), std::move(other), r.width / dp, r.height / dp});
    };
    for (Canvas* canvas : canvases) {
        for (Selectable* s : canvas->gameObject().GetComponentsInChildren<Selectable>()) {
            const Graphic* g = HitGraphicOf(*s);
            // Only what can take a press is checked; a disabled control or one whose graphic
            // ignores presses is left out.
            if (!s->isActiveAndEnabled() || !g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
            const Rect r = HitArea(*g);
            if (Covers(r, screen)) continue;  // a backdrop
            // The shorter side decides, so a control of 200x40 dp is small. The hundredth of a
            // pixel allows for rounding at exactly 48.
            if (std::min(r.width, r.height) < kFingerDp * dp - 0.01f) problem(s->gameObject(), r, "small");
            // A control a mask clips is scrolled into view, not laid off the screen.
            const bool masked =
                s->transform().parent() && s->transform().parent()->gameObject().GetComponentInParent<RectMask>();
            // The search for a mask starts at the parent, so one on the control itself does not
            // excuse it.
            if (!masked && !Inside(r, screen)) problem(s->gameObject(), r, "off screen");
            // Presses are tried only on the part that lies on the screen.
            const Rect seen = Intersect(r, {0, 0, screen.x, screen.y});
            std::vector<const GameObject*> others;  // in the order a press meets them
            bool behindBackdrop = false;
            for (int i = 0; i < kSamples && !behindBackdrop; ++i)
                for (int j = 0; j < kSamples && !behindBackdrop; ++j) {
                    // The middle of each grid cell, so no press lands on an edge: a width of 100
                    // from 0 is tried at 10, 30, 50, 70 and 90.
                    const Vector2 at{seen.x + seen.width * (i + 0.5f) / kSamples,
                                     seen.y + seen.height * (j + 0.5f) / kSamples};
                    behindBackdrop = Above(canvases, *s, at, screen, others);
                }
            // One press that meets a backdrop is enough to drop the cover reports for this
            // control. Its size and place have been reported by then.
            if (behindBackdrop) continue;
            // A text drawn over it hides it, though a press goes through.
            const auto at = drawn.find(g);
            // Counts a text drawn later than the control's graphic that is not part of the control
            // and overlaps it, unless a press has already listed it. Each text here was entered in
            // `drawn` together with its place, so the lookup adds nothing.
            for (const Text* t : texts)
                if (at != drawn.end() && drawn[t] > at->second && !t->transform().IsChildOf(s->transform()) &&
                    Overlap(OnScreen(*t->rectTransform(), t->rectTransform()->rect()), r) &&
                    std::find(others.begin(), others.end(), &t->gameObject()) == others.end())
                    others.push_back(&t->gameObject());
            for (const GameObject* o : others) problem(s->gameObject(), r, "covered", PathOf(*o));
        }
        for (Text* t : canvas->gameObject().GetComponentsInChildren<Text>()) {
            const RectTransform* rt = t->rectTransform();
            if (!t->isActiveAndEnabled() || t->text.empty() || !rt) continue;
            // Measures the text's rectangle, not the letters drawn in it.
            const Rect r = OnScreen(*rt, rt->rect());
            if (!Inside(r, screen)) problem(t->gameObject(), r, "off screen");
        }
    }
    return out;
}

// False means that the backend did not start or the stage did not load. Problems found are no
// failure here; they are appended to what earlier screens left in `problems`.
bool CheckLayout(const Options& o, const LayoutScreen& size, std::vector<LayoutProblem>& problems, std::string& error) {
    LogCapture quiet;  // what the stage logs is check's to report, not this one's
    // Declared before the backend, so it outlives it: locals are destroyed in reverse order.
    Stage stage;
    SdlOptions so;
    so.headless = true;
    so.width = size.width;
    so.height = size.height;
    so.threads = o.threads;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, so, error);
    if (!backend) return false;
    // Set before the stage loads, so the load and the steps after it already have this density.
    Screen::Of(stage).pixelsPerDp = size.pixelsPerDp;
    if (!LoadStage(stage, o.stageDir).loaded) {
        error = "the stage in " + o.stageDir + " cannot be loaded";
        return false;
    }
    stage.Step(Stage::kFixedStep);
    // The panel is not part of the key. A problem seen with nothing opened is reported once,
    // without a panel, and each opened panel adds only what is new. The set lasts for one screen,
    // so the same problem on another screen is listed again.
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    auto keep = [&](std::vector<LayoutProblem> found) {
        for (LayoutProblem& p : found)
            if (seen.insert({p.path, p.kind, p.other}).second) problems.push_back(std::move(p));
    };
    keep(LayoutProblemsOf(stage, {}));
    // A hidden child that takes no press of its own (a caption) may come up over anything: it
    // is shown with each of the others too.
    std::vector<GameObject*> panels, overlays;
    // Gathered in full before anything is opened, because opening changes the activeSelf that is
    // tested here. Only direct children of a root canvas count as panels.
    for (Canvas* c : RootCanvases(stage))
        for (Transform* child : c->transform().children())
            if (GameObject& go = child->gameObject(); !go.activeSelf()) {
                panels.push_back(&go);
                if (const Graphic* g = go.GetComponent<Graphic>(); g && !g->raycastTarget) overlays.push_back(&go);
            }
    for (GameObject* panel : panels) {
        std::vector<GameObject*> opened;
        // Opens the object and everything hidden below it, noting just those that were off, so
        // that objects already on are not switched off afterwards.
        auto open = [&](GameObject& go) {
            opened.push_back(&go);
            go.SetActive(true);
            for (Transform* t : go.GetComponentsInChildren<Transform>(true))
                if (!t->gameObject().activeSelf()) {
                    opened.push_back(&t->gameObject());
                    t->gameObject().SetActive(true);
                }
        };
        open(*panel);
        // An overlay is also in `panels` and gets its own turn, so it must not be opened a second
        // time here.
        for (GameObject* overlay : overlays)
            if (overlay != panel && !overlay->activeSelf()) open(*overlay);
        // The stage takes a step with the panel open before it is measured.
        stage.Step(Stage::kFixedStep);
        keep(LayoutProblemsOf(stage, PathOf(*panel)));
        // Closed in the opposite order of opening, followed by another step before the next panel.
        // All the rounds share one loaded stage, so what its components did in earlier steps
        // carries over.
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->SetActive(false);
        stage.Step(Stage::kFixedStep);
    }
    return true;
}

// Gives, for example, "1280x720 with Canvas/Menu: Canvas/Menu/Play: 60x30 dp, small (under 48
// dp)". Sizes are rounded to whole dp, so 47.6 prints as 48 and is still small.
std::string LayoutProblemLine(const LayoutProblem& p) {
    char size[64];
    std::snprintf(size, sizeof size, "%.0fx%.0f dp", p.width, p.height);
    std::string line =
        p.screen + (p.panel.empty() ? "" : " with " + p.panel) + ": " + p.path + ": " + size + ", " + p.kind;
    if (p.kind == "small") line += " (under 48 dp)";
    if (!p.other.empty()) line += " by " + p.other;
    return line;
}

int CheckLayouts(const Options& o) {
    std::vector<LayoutProblem> problems;
    for (const LayoutScreen& s : o.layoutScreens) {
        std::string error;
        // The first screen that cannot be checked ends the run, and problems gathered from earlier
        // screens are not printed.
        if (!CheckLayout(o, s, problems, error)) {
            std::fprintf(stderr, "toystage: %s\n", error.c_str());
            return kExitFailed;
        }
    }
    if (o.json) {
        // Starts as an array so that a run without problems prints [] and not null. Sizes keep one
        // decimal: 47.64 becomes 47.6. The summary line is left to the plain form, which keeps
        // this output a single JSON value.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const LayoutProblem& p : problems)
            list.push_back({{"screen", p.screen},
                            {"panel", p.panel},
                            {"path", p.path},
                            {"kind", p.kind},
                            {"other", p.other},
                            {"width", std::round(p.width * 10) / 10},
                            {"height", std::round(p.height * 10) / 10}});
        std::printf("%s\n", list.dump(2).c_str());
    } else {
        for (const LayoutProblem& p : problems) std::printf("%s\n", LayoutProblemLine(p).c_str());
        std::printf("%zu layout problem%s on %zu screen%s\n", problems.size(), problems.size() == 1 ? "" : "s",
                    o.layoutScreens.size(), o.layoutScreens.size() == 1 ? "" : "s");
    }
    // Any problem found gives the same exit code as a screen that could not be checked.
    return problems.empty() ? kExitOk : kExitFailed;
}

}  // namespace ts
