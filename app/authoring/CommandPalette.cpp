/*
 * Turns keys and taps into changes of a small state (open or not, selected row, first row shown,
 * status lines) and marks it dirty; Frame then rebuilds the whole overlay from that state. Build
 * also records the boxes it drew, and the next taps are matched against those, so what is tapped
 * is what was last laid out. It sets the page size too, which the scrolling code relies on.
 * Running a command goes through the callback given at construction, with the log watched
 * meanwhile.
 */
#include "authoring/CommandPalette.h"

#include <algorithm>
#include <cmath>

#include "core/RectTransform.h"
#include "core/Stage.h"
#include "input/PointerInput.h"
#include "reflect/TypeInfo.h"
#include "render/Screen.h"
#include "runtime/Log.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace ts {
namespace {

// Canvas units: the canvas is 540 units across the shorter side of a phone held either way
// (one unit a pixel at 540 x 1170) and grows with the screen beyond it.
constexpr float kReference = 540;
constexpr float kMargin = 8, kButtonHeight = 48, kHeader = 56, kRow = 64, kStatusLine = 20;
constexpr size_t kStatusLines = 6;
constexpr float kWidest = 720;

}  // namespace

CommandPalette::CommandPalette(Stage& stage, Runner run) : stage_(stage), run_(std::move(run)) {
    commands_ = ListCommands(stage_);
}

// The stage must outlive the palette, because the overlay is destroyed through it. If the stage
// has already dropped the overlay, there is nothing to do.
CommandPalette::~CommandPalette() {
    if (GameObject* root = root_.get()) stage_.DestroyImmediate(root);
}

void CommandPalette::Open(bool on) {
    if (on == open_) return;
    open_ = on;
    if (on) commands_ = ListCommands(stage_);  // the stage may have new objects since
    // The new list can be shorter than the old one: a selection of 9 in a list of 4 becomes 3, and
    // an empty list gives 0.
    selected_ = std::min(selected_, commands_.empty() ? 0 : commands_.size() - 1);
    dirty_ = true;
}

// F2 works in both states; other keys do nothing while the palette is closed. Home and End move by
// the whole length of the list and leave it to Move to stop at the ends.
void CommandPalette::Key(std::string_view key) {
    if (key == "F2") return Open(!open_);
    if (!open_) return;
    if (key == "Escape" || key == "AC Back") Open(false);
    else if (key == "Up") Move(-1);
    else if (key == "Down") Move(1);
    else if (key == "PageUp") Turn(-1);
    else if (key == "PageDown") Turn(1);
    else if (key == "Home") Move(-long(commands_.size()));
    else if (key == "End") Move(long(commands_.size()));
    else if ((key == "Return" || key == "Keypad Enter") && selected_ < commands_.size()) Run(selected_);
}

// Scrolls just far enough to keep the selection in view. With 5 rows from row 0, moving from 4 to
// 5 makes the first row 5 + 1 - 5 = 1. The sums are signed because a step up is negative.
void CommandPalette::Move(long by) {
    if (commands_.empty()) return;
    const long last = long(commands_.size()) - 1;
    selected_ = size_t(std::clamp(long(selected_) + by, 0L, last));
    if (selected_ < first_) first_ = selected_;
    if (selected_ >= first_ + page_) first_ = selected_ + 1 - page_;
    dirty_ = true;
}

// Shifts the view first and then the selection by the same amount, so the selection keeps its
// place on the page: with 20 commands, 5 rows and row 2 selected, one page down shows rows 5 to 9
// with row 7 selected.
void CommandPalette::Turn(long pages) {
    if (commands_.empty()) return;
    const long by = pages * long(page_);
    first_ = size_t(std::clamp(long(first_) + by, 0L, std::max(0L, long(commands_.size()) - long(page_))));
    Move(by);
}

void CommandPalette::Run(size_t index) {
    selected_ = index;
    // This refers into commands_ and is read again after the call, so the runner must not cause
    // the list to be replaced while it works.
    const DesignCommand& c = commands_[index];
    std::vector<std::string> logged;
    const int sink = Log::AddSink([&](const LogEntry& e) {
        std::string m = e.message;
        if (e.level != LogLevel::info) m = std::string(ToString(e.level)) + ": " + m;
        logged.push_back(std::move(m));
    });
    const std::string said = run_(c);
    Log::RemoveSink(sink);
    // This heading has to stay the first status line: Build keeps it in view when the rest is too
    // long to show.
    status_ = {"Ran " + c.op->command + " on " + c.path};
    for (const std::string& m : logged) {  // a diagnosis is many lines; each shows as one
        size_t from = 0;
        for (size_t nl; (nl = m.find('\n', from)) != std::string::npos; from = nl + 1)
            status_.push_back(m.substr(from, nl - from));
        status_.push_back(m.substr(from));
    }
    if (!said.empty()) status_.push_back(said);
    dirty_ = true;
}

void CommandPalette::Tap(Vector2 at) {
    if (!open_) {
        if (button_.Contains(at)) Open(true);
        return;
    }
    if (button_.Contains(at) || close_.Contains(at)) return Open(false);
    for (const auto& [box, what] : rows_) {
        if (!box.Contains(at)) continue;
        // The offset is unsigned, so the step is cut to what is there: from row 3 with a page of 5
        // it goes to 0 instead of wrapping round.
        if (what == kMoreAbove) first_ -= std::min(first_, page_);
        else if (what == kMoreBelow) first_ += page_;
        else Run(size_t(what));
        // Negative values are the two "more" rows. The selection is pulled onto the new page,
        // because Build would otherwise scroll straight back to it.
        if (what < 0) selected_ = std::clamp(selected_, first_, first_ + page_ - 1);
        dirty_ = true;
        return;
    }
}

// Taps come before the rebuild, since they are matched against the boxes of the last one. Pointer
// positions are in screen pixels and are divided by the canvas scale: at scale 2, (400, 900)
// becomes (200, 450).
void CommandPalette::Frame() {
    const Canvas* canvas = canvas_.get();
    const float scale = canvas ? canvas->scaleFactor() : 1;
    if (const PointerInput* p = PointerInput::Of(stage_); p && p->releasedThisFrame() && canvas)
        Tap(p->position() / scale);
    // A full reload takes every object of the stage with it, the palette's own too.
    if (Screen::SizeOf(stage_) != builtFor_ || !root_) dirty_ = true;
    if (dirty_) Build();
}

// With anchors and pivot all at the bottom-left corner, a box's numbers serve directly as position
// and size. The cast holds only as long as CreateObject, given true here, makes a RectTransform.
Transform& CommandPalette::Rect(Transform& parent, const char* name, Box box) {
    GameObject* go = stage_.CreateObject(name, &parent, true);
    go->transient = true;
    auto& r = static_cast<RectTransform&>(go->transform());
    r.setAnchorMin({0, 0});
    r.setAnchorMax({0, 0});
    r.setPivot({0, 0});
    r.setSizeDelta({box.w, box.h});
    r.setAnchoredPosition({box.x, box.y});
    return r;
}

void CommandPalette::Fill(Transform& parent, Box box, float r, float g, float b, float a) {
    auto* img = Rect(parent, "Fill", box).gameObject().AddComponent<Image>();
    img->color = {r, g, b, a};
    // Taps are found by comparing boxes in Tap, so the fills need no raycasts.
    img->raycastTarget = false;
}

void CommandPalette::Label(Transform& parent, const std::string& text, Box box, int size, bool bold, float grey) {
    auto* t = Rect(parent, "Label", box).gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->fontStyle = bold ? FontStyle::Bold : FontStyle::Normal;
    t->alignment = TextAnchor::MiddleLeft;
    t->color = {grey, grey, std::min(1.f, grey + 0.08f), 1};
    t->raycastTarget = false;
}

// Nothing is updated in place: the old objects are destroyed and new ones made from the current
// state. The flag is cleared first, and the size is noted so that Frame can tell when the screen
// changes.
void CommandPalette::Build() {
    dirty_ = false;
    // A stage loaded again (live reload) has new objects: the rows follow it.
    if (std::any_of(commands_.begin(), commands_.end(), [](const DesignCommand& c) { return !c.target; }))
        commands_ = ListCommands(stage_);
    builtFor_ = Screen::SizeOf(stage_);
    if (GameObject* old = root_.get()) stage_.DestroyImmediate(old);
    GameObject* root = stage_.CreateObject("Command Palette", nullptr, true);
    root->transient = true;
    root_ = root;
    auto* canvas = root->AddComponent<Canvas>();
    canvas->referenceResolution = {kReference, kReference};
    canvas->sortingOrder = 1000;  // above the stage's own canvases, its videos among them
    canvas->Fit();                // now: the rows below are laid out in it
    canvas_ = canvas;
    Transform& top = root->transform();
    const float scale = canvas->scaleFactor();
    const float w = builtFor_.x / scale, h = builtFor_.y / scale;

    // The button at the top: the stage is being designed, and here are its commands.
    const float bw = std::min(w - 2 * kMargin, 360.f);
    // Heights count from the bottom, so the top edge is found by subtracting: on a canvas of 540
    // by 1170 the button is 360 wide and sits at (90, 1114).
    button_ = {(w - bw) / 2, h - kMargin - kButtonHeight, bw, kButtonHeight};
    // Both are emptied before the early return below, so a closed palette keeps no boxes from when
    // it was open. An empty box contains no point.
    rows_.clear();
    close_ = {};
    if (open_) Fill(top, {0, 0, w, h}, 0, 0, 0, 0.6f);
    // Amber, so that a stage being designed is never taken for one that plays.
    Fill(top, button_, 0.98f, 0.72f, 0.2f, 0.95f);
    Label(top, open_ ? "Design mode: close (F2)" : "Design mode: commands (F2)",
          {button_.x + 16, button_.y, button_.w - 24, button_.h}, 18, true, 0.08f);
    if (!open_) return;

    const float pw = std::min(w - 2 * kMargin, kWidest), px = (w - pw) / 2;
    const float ptop = button_.y - kMargin, pbottom = kMargin;
    Fill(top, {px, pbottom, pw, ptop - pbottom}, 0.09f, 0.1f, 0.14f, 0.97f);
    Label(top, "Design-time commands", {px + 16, ptop - kHeader, pw - 140, kHeader}, 20, true, 0.95f);
    close_ = {px + pw - 112, ptop - kHeader + 6, 104, kHeader - 12};
    Fill(top, close_, 0.25f, 0.27f, 0.34f, 1);
    Label(top, "Close", {close_.x + 24, close_.y, close_.w - 24, close_.h}, 18, false, 0.95f);

    const size_t statusLines = std::min(status_.size(), kStatusLines);
    // Three lines take 16 + 3 * 20 = 76 units; without any status the list gets the space.
    const float statusHeight = statusLines ? 16 + float(statusLines) * kStatusLine : 0;
    if (statusLines) {
        std::string text;
        for (size_t i = status_.size() - statusLines; i < status_.size(); ++i) text += (text.empty() ? "" : "\n") + status_[i];
        // When lines are left out, the oldest visible one gives way to the heading: of ten
        // one-line entries, the first and the last five are shown.
        if (status_.size() > statusLines) text = status_.front() + "\n" + text.substr(text.find('\n') + 1);
        Fill(top, {px + 8, pbottom + 8, pw - 16, statusHeight - 8}, 0.05f, 0.06f, 0.08f, 1);
        Label(top, text, {px + 16, pbottom + 8, pw - 32, statusHeight - 8}, 14, false, 0.85f);
    }
    const float listTop = ptop - kHeader, listBottom = pbottom + statusHeight + 8;
    if (commands_.empty()) {
        Label(top, "No object on this stage has design-time commands.", {px + 16, listTop - kRow, pw - 32, kRow}, 16,
              false, 0.8f);
        return;
    }
    // A part row is not used: 700 units hold 10 rows of 64. At least one slot is kept even when
    // the screen is too low for it.
    const size_t slots = std::max<size_t>(1, size_t(std::floor((listTop - listBottom) / kRow)));
    const size_t n = commands_.size();
    first_ = std::min(first_, n - 1);
    // The rows shown depend on the "more" rows, which depend on the first row shown: settle them
    // with the selection in view.
    bool above = false, below = false;
    size_t rows = 1;
    // With 10 slots, 30 commands and row 9 selected from the top, "More below" leaves 9 rows, so
    // the view moves to row 1. Now "More above" takes a slot too, leaving 8, and the view moves to
    // row 2. The third pass finds row 9 within rows 2 to 9 and stops.
    for (int pass = 0; pass < 4; ++pass) {
        above = first_ > 0;
        rows = slots - (above && slots > 1 ? 1 : 0);
        below = first_ + rows < n && rows > 1;
        if (below) --rows;
        rows = std::max<size_t>(1, rows);
        if (selected_ < first_)
            first_ = selected_;
        else if (selected_ >= first_ + rows)
            first_ = selected_ + 1 - rows;
        else
            break;
    }
    page_ = rows;
    float y = listTop;
    // Draws one row below the previous one and records its box with the same value, so the picture
    // and the tap targets cannot drift apart.
    auto slot = [&](int what, const std::string& line1, const std::string& line2, bool lit) {
        y -= kRow;
        const Box box{px + 8, y + 4, pw - 16, kRow - 8};
        rows_.push_back({box, what});
        Fill(top, box, lit ? 0.2f : 0.15f, lit ? 0.38f : 0.17f, lit ? 0.72f : 0.22f, 1);
        if (line2.empty()) {
            Label(top, line1, {box.x + 12, box.y, box.w - 24, box.h}, 16, false, 0.8f);
        } else {
            Label(top, line1, {box.x + 12, box.y + box.h / 2 - 2, box.w - 24, box.h / 2}, 18, true, 1);
            Label(top, line2, {box.x + 12, box.y + 2, box.w - 24, box.h / 2 - 2}, 14, false, 0.72f);
        }
    };
    if (above) slot(kMoreAbove, "More above (" + std::to_string(first_) + ")", "", false);
    for (size_t i = first_; i < std::min(n, first_ + rows); ++i) {
        const DesignCommand& c = commands_[i];
        const Component* target = c.target.get();
        const std::string detail = c.path + "  " + (target ? target->type().name + "." + c.op->name : "(gone)");
        slot(int(i), c.op->command + (c.op->arg != ArgKind::none ? " (no argument)" : ""), detail, i == selected_);
    }
    // The count is what lies past the last row shown: 30 commands with 8 shown from row 2 leave
    // 20.
    if (below) slot(kMoreBelow, "More below (" + std::to_string(n - first_ - rows) + ")", "", false);
}

}  // namespace ts
