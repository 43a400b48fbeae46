// Round buttons with a glyph and a word under it, and plain panels for captions and bars.
//   icon:  "glyph", "label", "color"
//   panel: "color", "accent" (the rim), "label", "radius" (pixels)
#include <functional>
#include <map>

#include "PaintKit.h"
#include "Painters.h"

namespace assetgen {
namespace {

// A glyph is drawn in a box of half-size `u` pixels around `c`, white on the button.
using Glyph = std::function<void(Raster&, Vec c, float u, Rgba button)>;

void Bar(Raster& r, Vec a, Vec b, float width, Rgba colour = kWhite) { r.Fill(Capsule(a, b, width), Solid(colour)); }

// Built on the first call and kept as a constant for the rest of the run, so the reference and its
// iterators stay valid. The keys are the words a recipe may give as "glyph". Offsets are in pixels
// with y growing downwards, unlike the unit space of the figures: `c.y - u` is above the centre.
const std::map<std::string, Glyph>& Glyphs() {
    static const std::map<std::string, Glyph> glyphs = {
        {"back",
         [](Raster& r, Vec c, float u, Rgba) {
             // The shaft and both strokes of the head share their left end, where the round caps
             // merge into one tip.
             Bar(r, {c.x - u * 0.7f, c.y}, {c.x + u * 0.7f, c.y}, u * 0.14f);
             Bar(r, {c.x - u * 0.7f, c.y}, {c.x - u * 0.2f, c.y - u * 0.5f}, u * 0.14f);
             Bar(r, {c.x - u * 0.7f, c.y}, {c.x - u * 0.2f, c.y + u * 0.5f}, u * 0.14f);
         }},
        {"card",
         [](Raster& r, Vec c, float u, Rgba b) {
             // The half-clear card behind goes first, shifted right and up, so that the opaque
             // front card covers the overlap.
             r.Fill(RoundRect({c.x + u * 0.15f, c.y - u * 0.1f}, {u * 0.42f, u * 0.62f}, u * 0.1f),
                    Solid(WithAlpha(kWhite, 0.5f)));
             r.Fill(RoundRect({c.x - u * 0.1f, c.y + u * 0.05f}, {u * 0.42f, u * 0.62f}, u * 0.1f), Solid(kWhite));
             // Painted over in the button's flat colour, not cut out: the glyph can't uncover the
             // shaded button below. Other glyphs that use the button colour do the same.
             r.Fill(Circle({c.x - u * 0.1f, c.y + u * 0.05f}, u * 0.22f), Solid(b));
         }},
        {"doll",
         [](Raster& r, Vec c, float u, Rgba) {
             r.Fill(Circle({c.x, c.y - u * 0.45f}, u * 0.26f), Solid(kWhite));
             r.Fill(RoundRect({c.x, c.y + u * 0.25f}, {u * 0.32f, u * 0.38f}, u * 0.14f), Solid(kWhite));
         }},
        {"star", [](Raster& r, Vec c, float u, Rgba) { r.Fill(Star(c, u * 0.8f, u * 0.34f, 5), Solid(kWhite)); }},
        {"armor-off",
         [](Raster& r, Vec c, float u, Rgba b) {
             r.Fill(Polygon({{c.x - u * 0.6f, c.y - u * 0.55f},
                             {c.x + u * 0.6f, c.y - u * 0.55f},
                             {c.x + u * 0.5f, c.y + u * 0.1f},
                             {c.x, c.y + u * 0.7f},
                             {c.x - u * 0.5f, c.y + u * 0.1f}}),
                    Solid(kWhite));
             // The bar needs the button's colour; Bar's default white would vanish on the white
             // shield.
             Bar(r, {c.x - u * 0.3f, c.y - u * 0.05f}, {c.x + u * 0.3f, c.y - u * 0.05f}, u * 0.11f, b);
         }},
        {"partner-off",
         [](Raster& r, Vec c, float u, Rgba b) {
             r.Fill(Circle({c.x, c.y - u * 0.35f}, u * 0.26f), Solid(kWhite));
             r.Fill(RoundRect({c.x, c.y + u * 0.4f}, {u * 0.45f, u * 0.28f}, u * 0.2f), Solid(kWhite));
             Shape slash = Capsule({c.x - u * 0.75f, c.y - u * 0.75f}, {c.x + u * 0.75f, c.y + u * 0.75f}, u * 0.1f);
             // The grown white pass must come before the coloured one, or it would hide it. Half
             // the stroke is 0.1 `u` and the rim adds 0.09 `u`, 0.19 `u` in all.
             r.Fill(slash, Solid(kWhite), u * 0.09f);  // white-rimmed, so that it shows off the figure too
             r.Fill(slash, Solid(b));
         }},
        {"speaker",
         [](Raster& r, Vec c, float u, Rgba) {
             r.Fill(Polygon({{c.x - u * 0.7f, c.y - u * 0.22f},
                             {c.x - u * 0.35f, c.y - u * 0.22f},
                             {c.x + u * 0.05f, c.y - u * 0.6f},
                             {c.x + u * 0.05f, c.y + u * 0.6f},
                             {c.x - u * 0.35f, c.y + u * 0.22f},
                             {c.x - u * 0.7f, c.y + u * 0.22f}}),
                    Solid(kWhite));
             // Arc angles are in turns with a quarter turn pointing right, so a range centred on
             // 0.25 opens away from the cone: 0.1 to 0.4 here, 0.12 to 0.38 for the outer wave.
             r.Fill(Arc(c, u * 0.45f, u * 0.07f, 0.1f, 0.4f), Solid(kWhite));
             r.Fill(Arc(c, u * 0.72f, u * 0.07f, 0.12f, 0.38f), Solid(kWhite));
         }},
        {"film",
         [](Raster& r, Vec c, float u, Rgba b) {
             r.Fill(RoundRect(c, {u * 0.75f, u * 0.52f}, u * 0.12f), Solid(kWhite));
             // Five columns from -0.6 to 0.6 `u` in two rows. The outermost perforation ends at
             // 0.67 `u`, inside the frame's 0.75, so the frame keeps a white border.
             for (int i = -2; i <= 2; ++i)
                 for (float y : {-0.38f, 0.38f})
                     r.Fill(RoundRect({c.x + i * u * 0.3f, c.y + y * u}, {u * 0.07f, u * 0.06f}, u * 0.02f), Solid(b));
             r.Fill(Polygon(
                        {{c.x - u * 0.15f, c.y - u * 0.2f}, {c.x + u * 0.25f, c.y}, {c.x - u * 0.15f, c.y + u * 0.2f}}),
                    Solid(b));
         }},
        {"play",
         [](Raster& r, Vec c, float u, Rgba) {
             // The triangle reaches further right than left to look centred: its corners average
             // (-0.4 - 0.4 + 0.6) / 3, about -0.07 `u`, close to the middle.
             r.Fill(
                 Polygon({{c.x - u * 0.4f, c.y - u * 0.6f}, {c.x + u * 0.6f, c.y}, {c.x - u * 0.4f, c.y + u * 0.6f}}),
                 Solid(kWhite));
         }},
        {"pause",
         [](Raster& r, Vec c, float u, Rgba) {
             for (float x : {-0.3f, 0.3f})
                 r.Fill(RoundRect({c.x + x * u, c.y}, {u * 0.15f, u * 0.6f}, u * 0.06f), Solid(kWhite));
         }},
        {"music",
         [](Raster& r, Vec c, float u, Rgba) {
             // The heads' right edges lie at -0.25 and 0.55 `u`; the stems stand 0.05 `u` inside
             // them, so a head that moves must take its stem and the beam's end along.
             for (float x : {-0.45f, 0.35f}) r.Fill(Circle({c.x + x * u, c.y + u * 0.45f}, u * 0.2f), Solid(kWhite));
             Bar(r, {c.x - u * 0.3f, c.y + u * 0.45f}, {c.x - u * 0.3f, c.y - u * 0.55f}, u * 0.08f);
             Bar(r, {c.x + u * 0.5f, c.y + u * 0.45f}, {c.x + u * 0.5f, c.y - u * 0.7f}, u * 0.08f);
             Bar(r, {c.x - u * 0.3f, c.y - u * 0.55f}, {c.x + u * 0.5f, c.y - u * 0.7f}, u * 0.14f);
         }},
        {"gear",
         [](Raster& r, Vec c, float u, Rgba b) {
             // Inner and outer radius are close, which turns the star's eight points into blunt
             // teeth.
             r.Fill(Star(c, u * 0.75f, u * 0.55f, 8), Solid(kWhite));
             r.Fill(Circle(c, u * 0.25f), Solid(b));
         }},
        {"next",
         [](Raster& r, Vec c, float u, Rgba) {
             // The tip stops at 0.3 `u` and the bar begins at 0.36, leaving a thin gap. "previous"
             // is this glyph with the x offsets negated; change both together.
             r.Fill(Polygon({{c.x - u * 0.5f, c.y - u * 0.5f}, {c.x + u * 0.3f, c.y}, {c.x - u * 0.5f, c.y + u * 0.5f}}),
                    Solid(kWhite));
             r.Fill(RoundRect({c.x + u * 0.45f, c.y}, {u * 0.09f, u * 0.5f}, u * 0.03f), Solid(kWhite));
         }},
        {"previous",
         [](Raster& r, Vec c, float u, Rgba) {
             r.Fill(Polygon({{c.x + u * 0.5f, c.y - u * 0.5f}, {c.x - u * 0.3f, c.y}, {c.x + u * 0.5f, c.y + u * 0.5f}}),
                    Solid(kWhite));
             r.Fill(RoundRect({c.x - u * 0.45f, c.y}, {u * 0.09f, u * 0.5f}, u * 0.03f), Solid(kWhite));
         }},
        {"loop",
         [](Raster& r, Vec c, float u, Rgba) {
             r.Fill(Ring(c, u * 0.55f, u * 0.1f), Solid(kWhite));
             // The arrowhead is centred on x = 0.55 `u`, the ring's radius, and points down on the
             // right side, so the loop reads as clockwise.
             r.Fill(Polygon({{c.x + u * 0.35f, c.y - u * 0.1f}, {c.x + u * 0.75f, c.y - u * 0.1f}, {c.x + u * 0.55f, c.y + u * 0.2f}}),
                    Solid(kWhite));
         }},
        {"globe",
         [](Raster& r, Vec c, float u, Rgba) {
             r.Fill(Ring(c, u * 0.65f, u * 0.08f), Solid(kWhite));
             Bar(r, {c.x - u * 0.65f, c.y}, {c.x + u * 0.65f, c.y}, u * 0.07f);
             Bar(r, {c.x, c.y - u * 0.65f}, {c.x, c.y + u * 0.65f}, u * 0.07f);
             r.Fill(Ring(c, u * 0.3f, u * 0.06f), Solid(kWhite));
         }},
        {"skip",
         [](Raster& r, Vec c, float u, Rgba) {
             // Each triangle is 0.5 `u` long: the first spans -0.45 to 0.05, the second 0.15 to
             // 0.65, where its tip meets the bar.
             for (float x : {-0.45f, 0.15f})
                 r.Fill(
                     Polygon(
                         {{c.x + x * u, c.y - u * 0.5f}, {c.x + (x + 0.5f) * u, c.y}, {c.x + x * u, c.y + u * 0.5f}}),
                     Solid(kWhite));
             r.Fill(RoundRect({c.x + u * 0.72f, c.y}, {u * 0.07f, u * 0.5f}, u * 0.03f), Solid(kWhite));
         }},
        {"vibrate",
         [](Raster& r, Vec c, float u, Rgba b) {
             r.Fill(RoundRect(c, {u * 0.3f, u * 0.55f}, u * 0.1f), Solid(kWhite));
             r.Fill(RoundRect(c, {u * 0.19f, u * 0.4f}, u * 0.04f), Solid(b));
             for (float side : {-1.f, 1.f})
                 for (float x : {0.48f, 0.7f})
                     Bar(r, {c.x + side * x * u, c.y - u * 0.28f}, {c.x + side * x * u, c.y + u * 0.28f}, u * 0.06f);
         }},
        {"close",
         [](Raster& r, Vec c, float u, Rgba) {
             Bar(r, {c.x - u * 0.5f, c.y - u * 0.5f}, {c.x + u * 0.5f, c.y + u * 0.5f}, u * 0.14f);
             Bar(r, {c.x - u * 0.5f, c.y + u * 0.5f}, {c.x + u * 0.5f, c.y - u * 0.5f}, u * 0.14f);
         }},
        {"blade",
         [](Raster& r, Vec c, float u, Rgba) {
             Bar(r, {c.x - u * 0.5f, c.y + u * 0.5f}, {c.x + u * 0.65f, c.y - u * 0.65f}, u * 0.12f);
             // The guard crosses the blade at a right angle, with its middle at (-0.375, 0.375)
             // `u`, a point on the blade's own line.
             Bar(r, {c.x - u * 0.6f, c.y + u * 0.15f}, {c.x - u * 0.15f, c.y + u * 0.6f}, u * 0.1f);
         }},
        {"wand",
         [](Raster& r, Vec c, float u, Rgba) {
             Bar(r, {c.x - u * 0.55f, c.y + u * 0.55f}, {c.x + u * 0.3f, c.y - u * 0.3f}, u * 0.1f);
             // The star sits on the rod's diagonal just past its end and covers the rounded tip.
             r.Fill(Star({c.x + u * 0.4f, c.y - u * 0.4f}, u * 0.38f, u * 0.15f, 5), Solid(kWhite));
         }},
        {"flame",
         [](Raster& r, Vec c, float u, Rgba b) {
             r.Fill(Polygon({{c.x, c.y - u * 0.8f},
                             {c.x + u * 0.3f, c.y - u * 0.3f},
                             {c.x + u * 0.55f, c.y + u * 0.2f},
                             {c.x + u * 0.3f, c.y + u * 0.65f},
                             {c.x - u * 0.3f, c.y + u * 0.65f},
                             {c.x - u * 0.55f, c.y + u * 0.2f},
                             {c.x - u * 0.15f, c.y - u * 0.2f}}),
                    Solid(kWhite));
             r.Fill(Circle({c.x, c.y + u * 0.3f}, u * 0.22f), Solid(b));
         }},
        {"calm",
         [](Raster& r, Vec c, float u, Rgba) {
             r.Fill(Ring(c, u * 0.6f, u * 0.1f), Solid(kWhite));
             Bar(r, {c.x - u * 0.3f, c.y}, {c.x + u * 0.3f, c.y}, u * 0.1f);
         }},
        {"voice",
         [](Raster& r, Vec c, float u, Rgba) {
             r.Fill(RoundRect({c.x, c.y - u * 0.1f}, {u * 0.7f, u * 0.45f}, u * 0.3f), Solid(kWhite));
             // The tail's upper corners lie above the bubble's lower edge at 0.35 `u`, so the two
             // white shapes join without a seam.
             r.Fill(Polygon({{c.x - u * 0.35f, c.y + u * 0.25f},
                             {c.x - u * 0.05f, c.y + u * 0.3f},
                             {c.x - u * 0.5f, c.y + u * 0.7f}}),
                    Solid(kWhite));
         }},
    };
    return glyphs;
}

}  // namespace

// Nearly all measures derive from the width; the height just places the centre. A picture much
// lower than it is wide would therefore cut off the button's top and bottom.
Raster PaintIcon(const Recipe& rc) {
    Space s = SizeOf(rc, 160, 160);
    Raster r(s.width, s.height);
    Rgba colour = rc.Colour("color", {0.15f, 0.4f, 0.9f, 1});
    const float w = float(s.width);
    const Vec mid{w / 2, s.height / 2.0f};
    Shape button = Circle(mid, w * 0.45f);
    // The button's 0.45 and the rim's 0.035 add up to 0.485 of the width, inside the half: 77.6 of
    // 80 pixels at the default size. The highlight sits above the middle, as if lit from the top.
    Outlined(r, button, Radial({mid.x, mid.y - w * 0.2f}, w * 0.6f, Lighter(colour, 0.35f), Darker(colour, 0.35f)),
             w * 0.035f);
    r.Fill(Ring(mid, w * 0.39f, w * 0.012f), Solid(WithAlpha(kWhite, 0.6f)));
    Sheen(r, button, 0.22f);
    std::string glyph = rc.Text("glyph", "star"), label = rc.Text("label", "");
    auto it = Glyphs().find(glyph);
    // Fail doesn't return, so the iterator is valid below. The empty string is looked up like any
    // other name; "star" stands in just for a missing key.
    if (it == Glyphs().end()) rc.Fail("/glyph", "'" + glyph + "' is not a glyph");
    // A label moves the glyph up and shrinks it. At 160 pixels the box goes from a half-size of
    // 41.6 at the centre to 35.2, 16 pixels higher; it ends at y = 99.2, above the label's centre
    // at 116.8.
    Vec at = label.empty() ? mid : Vec{mid.x, mid.y - w * 0.1f};
    it->second(r, at, w * (label.empty() ? 0.26f : 0.22f), colour);
    // The circle is about 0.77 of the width across at this height, so 0.62 keeps the word clear of
    // its edge.
    if (!label.empty()) Label(r, label, {mid.x, mid.y + w * 0.23f}, w * 0.62f, w * 0.024f);
    return r;
}

Raster PaintPanel(const Recipe& rc) {
    Space s = SizeOf(rc, 400, 100);
    Raster r(s.width, s.height);
    Rgba colour = rc.Colour("color", {0.04f, 0.05f, 0.1f, 0.8f}), rim = rc.Colour("accent", {1, 1, 1, 0.7f});
    const float w = float(s.width), h = float(s.height);
    // A recipe's radius is in pixels and doesn't scale with "size"; the default does, giving 30
    // for a height of 100.
    float radius = rc.Number("radius", h * 0.3f);
    // The insets of 3 and 1 pixels leave a rim 2 pixels thick and a free pixel at the picture's
    // edge for smoothing. Both sides must be over 6 pixels, or the half-sizes are no longer
    // positive.
    Shape panel = RoundRect({w / 2, h / 2}, {w / 2 - 3, h / 2 - 3}, radius);
    // The panel is cut out of the rim's shape because its colour may be translucent, as the
    // default is: a full rim shape would show through. The radius grows by the same 2 pixels,
    // which keeps the rim even around the corners.
    r.Fill(Subtract(RoundRect({w / 2, h / 2}, {w / 2 - 1, h / 2 - 1}, radius + 2), panel), Solid(rim));
    // Lighter keeps the alpha, so the panel is equally translucent from top to bottom.
    r.Fill(panel, Linear({0, 0}, Lighter(colour, 0.08f), {0, h}, colour));
    if (std::string label = rc.Text("label", ""); !label.empty()) Label(r, label, {w / 2, h / 2}, w * 0.84f, h * 0.09f);
    return r;
}

}  // namespace assetgen
