// Figures: the dolls that start a transformation and the heroes they become.
//   "color": the suit, "accent": visor, trims and glow, "label": the emblem on the chest.
// A hero is 2.6 × 4.6 units with its centre at its pivot; its armour slots sit at (units):
// chest (0, 0.85), upper arms (∓0.8, 0.85), hands (∓0.95, -0.05), lower legs (∓0.33, -1.5),
// left on the picture's left. Stages put their anchors there.
#include <vector>

#include "PaintKit.h"
#include "Painters.h"

namespace assetgen {
namespace {

struct Part {
    Shape shape;
    Paint paint;
};

// Every part's rim first, then every part: the figure gets one outline around its silhouette.
void DrawFigure(Raster& r, const std::vector<Part>& parts, float rim) {
    for (const Part& p : parts) r.Fill(p.shape, Solid(kInk), rim);
    for (const Part& p : parts) r.Fill(p.shape, p.paint);
}

}  // namespace

Raster PaintDoll(const Recipe& rc) {
    Space s = SizeOf(rc, 160, 240);
    Raster r(s.width, s.height);
    Rgba suit = rc.Colour("color", {0.2f, 0.45f, 0.95f, 1}), accent = rc.Colour("accent", {1, 0.85f, 0.2f, 1});
    Paint body = Linear(s.P(0, 1.1f), Lighter(suit, 0.25f), s.P(0, -1), Darker(suit, 0.4f));
    r.FillSoft(Circle(s.P(0, 0.1f), s.L(0.55f)), Solid(WithAlpha(accent, 0.35f)), s.L(0.25f));
    std::vector<Part> parts = {
        {RoundRect(s.P(0, -1.0f), {s.L(0.62f), s.L(0.13f)}, s.L(0.13f)), Solid(Darker(accent, 0.3f))},
        {Capsule(s.P(-0.18f, -0.2f), s.P(-0.21f, -0.82f), s.L(0.12f)), body},
        {Capsule(s.P(0.18f, -0.2f), s.P(0.21f, -0.82f), s.L(0.12f)), body},
        {Capsule(s.P(-0.42f, 0.45f), s.P(-0.55f, -0.12f), s.L(0.1f)), body},
        {Capsule(s.P(0.42f, 0.45f), s.P(0.55f, -0.12f), s.L(0.1f)), body},
        {RoundRect(s.P(0, 0.15f), {s.L(0.37f), s.L(0.42f)}, s.L(0.14f)), body},
        {Circle(s.P(0, 0.83f), s.L(0.28f)), body},
    };
    DrawFigure(r, parts, s.L(0.04f));
    r.Fill(RoundRect(s.P(0, 0.85f), {s.L(0.2f), s.L(0.07f)}, s.L(0.07f)), Solid(Lighter(accent, 0.3f)));
    Label(r, rc.Text("label", "X"), s.P(0, 0.15f), s.L(0.55f), s.L(0.06f), accent);
    Sheen(r, Circle(s.P(0, 0.83f), s.L(0.28f)), 0.3f);
    return r;
}

Raster PaintHero(const Recipe& rc) {
    Space s = SizeOf(rc, 260, 460);
    Raster r(s.width, s.height);
    Rgba suit = rc.Colour("color", {0.2f, 0.45f, 0.95f, 1}), accent = rc.Colour("accent", {1, 0.85f, 0.2f, 1});
    Rgba under = rc.Colour("under", {0.16f, 0.17f, 0.22f, 1});
    Paint main = Linear(s.P(0, 2.2f), Lighter(suit, 0.25f), s.P(0, -0.3f), Darker(suit, 0.35f));
    Paint limbs = Linear(s.P(0, 1.2f), Lighter(under, 0.2f), s.P(0, -2.2f), under);
    std::vector<Part> parts;
    for (float x : {-1.0f, 1.0f}) {
        parts.push_back({Capsule(s.P(x * 0.72f, 1.18f), s.P(x * 0.86f, 0.45f), s.L(0.17f)), main});
        parts.push_back({Capsule(s.P(x * 0.86f, 0.45f), s.P(x * 0.96f, -0.25f), s.L(0.15f)), limbs});
        parts.push_back({Circle(s.P(x * 0.98f, -0.4f), s.L(0.16f)), main});
        parts.push_back({Capsule(s.P(x * 0.27f, -0.1f), s.P(x * 0.31f, -1.0f), s.L(0.21f)), limbs});
        parts.push_back({Capsule(s.P(x * 0.31f, -1.0f), s.P(x * 0.34f, -1.9f), s.L(0.18f)), main});
        parts.push_back({RoundRect(s.P(x * 0.38f, -2.05f), {s.L(0.24f), s.L(0.1f)}, s.L(0.08f)), main});
    }
    parts.push_back({RoundRect(s.P(0, 1.35f), {s.L(0.15f), s.L(0.12f)}, s.L(0.04f)), limbs});
    parts.push_back({RoundRect(s.P(0, 0.72f), {s.L(0.58f), s.L(0.6f)}, s.L(0.22f)), main});
    parts.push_back({RoundRect(s.P(0, -0.02f), {s.L(0.5f), s.L(0.2f)}, s.L(0.12f)), limbs});
    parts.push_back({Circle(s.P(0, 1.78f), s.L(0.4f)), main});
    DrawFigure(r, parts, s.L(0.05f));

    // Visor, chest lines, belt and emblem in the accent colour.
    r.Fill(Polygon({s.P(-0.3f, 1.86f), s.P(0.3f, 1.86f), s.P(0.18f, 1.66f), s.P(0, 1.6f), s.P(-0.18f, 1.66f)}),
           Linear(s.P(0, 1.86f), Lighter(accent, 0.5f), s.P(0, 1.6f), accent));
    for (float x : {-1.0f, 1.0f}) {
        r.Fill(Capsule(s.P(x * 0.15f, 1.2f), s.P(x * 0.4f, 0.35f), s.L(0.035f)), Solid(accent));
        r.Fill(Capsule(s.P(x * 0.31f, -1.35f), s.P(x * 0.33f, -1.75f), s.L(0.04f)), Solid(accent));
    }
    r.Fill(RoundRect(s.P(0, 0.02f), {s.L(0.5f), s.L(0.07f)}, s.L(0.05f)), Solid(Darker(accent, 0.2f)));
    Outlined(r, Circle(s.P(0, 0.02f), s.L(0.12f)), Radial(s.P(0, 0.02f), s.L(0.12f), kWhite, accent), s.L(0.025f));
    Outlined(r, Circle(s.P(0, 0.95f), s.L(0.24f)),
             Radial(s.P(0, 0.95f), s.L(0.24f), Lighter(accent, 0.3f), Darker(accent, 0.3f)), s.L(0.03f));
    Label(r, rc.Text("label", "X"), s.P(0, 0.95f), s.L(0.34f), s.L(0.05f));
    Sheen(r, Circle(s.P(0, 1.78f), s.L(0.4f)), 0.3f);
    return r;
}

}  // namespace assetgen
