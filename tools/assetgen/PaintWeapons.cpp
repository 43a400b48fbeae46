// The held weapons and the parts they are joined from, lying along x with their tip to the
// right: the flame head and the rod of the wand, the sword, the bow (its string is an object
// of its own, so that it can be drawn) and the arrow.
//   "style", "color", "accent"
#include "PaintKit.h"
#include "Painters.h"

namespace assetgen {

namespace {

// A sheathed metal edge: dark rim, colour body, pale core line.
void Blade(Raster& r, Vec from, Vec to, float halfWidth, Rgba c) {
    Outlined(r, Capsule(from, to, halfWidth), Linear(from, Darker(c, 0.2f), to, Lighter(c, 0.5f)), halfWidth * 0.35f);
    r.Fill(Capsule(from, to, halfWidth * 0.25f), Solid(WithAlpha(kWhite, 0.8f)));
}

}  // namespace

Raster PaintWeapon(const Recipe& rc) {
    const std::string style = rc.Text("style", "sword");
    Space s = SizeOf(rc, style == "bow" ? 220 : 420, style == "bow" ? 480 : style == "arrow" ? 60 : 140);
    Raster r(s.width, s.height);
    const Rgba c = rc.Colour("color", {1, 0.8f, 0.25f, 1}), accent = rc.Colour("accent", kWhite);
    const float w = float(s.width), h = float(s.height), y = h / 2;
    if (style == "flare") {
        // A socket on the left, a three-tongued flame to the right.
        Outlined(r, RoundRect({w * 0.16f, y}, {w * 0.12f, h * 0.22f}, h * 0.08f), Solid(Darker(c, 0.35f)), h * 0.03f);
        for (int i = -1; i <= 1; ++i) {
            Vec tip{w * (i == 0 ? 0.96f : 0.8f), y + i * h * 0.28f};
            Outlined(r, Polygon({{w * 0.28f, y - h * 0.3f}, tip, {w * 0.28f, y + h * 0.3f}}),
                     Linear({w * 0.28f, y}, accent, tip, Lighter(c, 0.3f)), h * 0.025f);
        }
        r.FillSoft(Circle({w * 0.36f, y}, h * 0.14f), Solid(WithAlpha(kWhite, 0.9f)), h * 0.12f);
    } else if (style == "rod") {
        Outlined(r, RoundRect({w * 0.5f, y}, {w * 0.46f, h * 0.16f}, h * 0.16f), Linear({0, 0}, c, {0, h}, Darker(c, 0.4f)),
                 h * 0.04f);
        for (float x : {0.22f, 0.3f, 0.38f}) r.Fill(RoundRect({w * x, y}, {w * 0.015f, h * 0.17f}, 2), Solid(accent));
        Outlined(r, Circle({w * 0.9f, y}, h * 0.24f), Radial({w * 0.9f, y}, h * 0.24f, kWhite, accent), h * 0.03f);
    } else if (style == "sword") {
        Outlined(r, RoundRect({w * 0.1f, y}, {w * 0.08f, h * 0.09f}, h * 0.05f), Solid(Darker(c, 0.45f)), h * 0.03f);
        Outlined(r, RoundRect({w * 0.2f, y}, {w * 0.025f, h * 0.36f}, h * 0.03f), Solid(accent), h * 0.03f);
        Blade(r, {w * 0.24f, y}, {w * 0.94f, y}, h * 0.13f, c);
    } else if (style == "bow") {
        // The limbs bend away from the archer on the left; the grip is at the middle.
        r.FillSoft(Arc({-w * 0.9f, y}, w * 1.55f, w * 0.03f, 0.17f, 0.33f), Solid(WithAlpha(accent, 0.5f)), w * 0.08f);
        Outlined(r, Arc({-w * 0.9f, y}, w * 1.55f, w * 0.045f, 0.17f, 0.33f), Linear({0, 0}, Lighter(c, 0.3f), {0, h}, c),
                 w * 0.02f);
        Outlined(r, RoundRect({w * 0.64f, y}, {w * 0.07f, h * 0.08f}, w * 0.04f), Solid(Darker(c, 0.4f)), w * 0.02f);
    } else if (style == "arrow") {
        r.Fill(Capsule({w * 0.08f, y}, {w * 0.84f, y}, h * 0.08f), Solid(Lighter(c, 0.2f)));
        Outlined(r, Polygon({{w * 0.8f, y - h * 0.3f}, {w, y}, {w * 0.8f, y + h * 0.3f}}), Solid(accent), h * 0.05f);
        for (float sign : {-1.f, 1.f})
            r.Fill(Polygon({{0, y + sign * h * 0.35f}, {w * 0.16f, y}, {w * 0.1f, y}}), Solid(WithAlpha(accent, 0.8f)));
        r.FillSoft(Capsule({w * 0.08f, y}, {w * 0.84f, y}, h * 0.04f), Solid(WithAlpha(kWhite, 0.6f)), h * 0.2f);
    } else {
        rc.Fail("/style", "'" + style + "' is not a weapon: flare, rod, sword, bow, arrow");
    }
    return r;
}

}  // namespace assetgen
