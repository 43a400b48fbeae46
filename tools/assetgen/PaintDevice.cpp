// The main device, in parts that its animations move: the body, the top button, the cover
// over the core window and the core that glows when it opens.
//   "color": the body, "accent": trims and glow, "label": the name on the body.
#include "PaintKit.h"
#include "Painters.h"

namespace assetgen {
namespace {

Raster Body(const Recipe& rc, Rgba body, Rgba accent) {
    Space s = SizeOf(rc, 340, 520);  // 3.4 × 5.2 units
    Raster r(s.width, s.height);
    Shape shell = RoundRect(s.P(0, -0.1f), {s.L(1.5f), s.L(2.3f)}, s.L(0.45f));
    Outlined(r, shell, Linear(s.P(0, 2.2f), Lighter(body, 0.3f), s.P(0, -2.4f), Darker(body, 0.45f)), s.L(0.06f));
    for (float side : {-1.0f, 1.0f})  // grips
        Outlined(r, Capsule(s.P(side * 1.5f, 1.0f), s.P(side * 1.5f, -1.2f), s.L(0.1f)), Solid(accent), s.L(0.03f));
    Shape panel = RoundRect(s.P(0, -0.1f), {s.L(1.2f), s.L(2.0f)}, s.L(0.3f));
    r.Fill(panel, Linear(s.P(0, 2), Darker(body, 0.25f), s.P(0, -2.1f), Darker(body, 0.6f)));
    r.Fill(Subtract(RoundRect(s.P(0, -0.1f), {s.L(1.26f), s.L(2.06f)}, s.L(0.34f)), panel), Solid(accent));
    Sheen(r, shell, 0.22f);

    // The slot a card goes into, under the top button.
    Outlined(r, RoundRect(s.P(0, 1.72f), {s.L(0.78f), s.L(0.09f)}, s.L(0.09f)), Solid(kInk), s.L(0.03f), accent);
    // The core window, closed by the cover sprite until the device opens.
    r.FillSoft(Circle(s.P(0, 0.35f), s.L(0.9f)), Solid(WithAlpha(accent, 0.5f)), s.L(0.25f));
    Outlined(r, Circle(s.P(0, 0.35f), s.L(0.9f)), Radial(s.P(0, 0.35f), s.L(0.9f), Darker(accent, 0.55f), kInk),
             s.L(0.06f));
    r.Fill(Ring(s.P(0, 0.35f), s.L(0.9f), s.L(0.05f)), Solid(accent));
    r.Fill(Ring(s.P(0, 0.35f), s.L(0.68f), s.L(0.015f)), Solid(WithAlpha(accent, 0.7f)));
    for (int i = 0; i < 3; ++i)  // vents
        r.Fill(Capsule(s.P(-0.5f, -0.95f - i * 0.2f), s.P(0.5f, -0.95f - i * 0.2f), s.L(0.045f)),
               Solid(Darker(body, 0.7f)));
    Label(r, rc.Text("label", "DEVICE"), s.P(0, -1.72f), s.L(2.1f), s.L(0.07f));
    return r;
}

Raster Top(const Recipe& rc, Rgba accent) {
    Space s = SizeOf(rc, 160, 80);
    Raster r(s.width, s.height);
    Shape button = RoundRect(s.P(0, 0), {s.L(0.7f), s.L(0.3f)}, s.L(0.3f));
    Outlined(r, button, Linear(s.P(0, 0.3f), Lighter(accent, 0.35f), s.P(0, -0.3f), Darker(accent, 0.35f)), s.L(0.05f));
    Sheen(r, button, 0.4f);
    r.Fill(Polygon({s.P(-0.14f, 0.08f), s.P(0.14f, 0.08f), s.P(0, -0.1f)}), Solid(kInk));  // "press down"
    return r;
}

Raster Cover(const Recipe& rc, Rgba body, Rgba accent) {
    Space s = SizeOf(rc, 200, 200);
    Raster r(s.width, s.height);
    Shape disc = Circle(s.P(0, 0), s.L(0.9f));
    Outlined(r, disc, Radial(s.P(-0.3f, 0.3f), s.L(1.3f), Lighter(body, 0.35f), Darker(body, 0.4f)), s.L(0.05f));
    r.Fill(Ring(s.P(0, 0), s.L(0.72f), s.L(0.03f)), Solid(accent));
    for (float sign : {-1.0f, 1.0f})  // the X on the lid
        Outlined(r, Capsule(s.P(-0.42f, sign * 0.42f), s.P(0.42f, -sign * 0.42f), s.L(0.1f)), Solid(accent),
                 s.L(0.03f));
    Sheen(r, disc, 0.3f);
    return r;
}

Raster Core(const Recipe& rc, Rgba accent) {
    Space s = SizeOf(rc, 220, 220);
    Raster r(s.width, s.height);
    r.FillSoft(Circle(s.P(0, 0), s.L(0.6f)), Solid(WithAlpha(accent, 0.8f)), s.L(0.45f));
    r.Fill(Star(s.P(0, 0), s.L(0.85f), s.L(0.3f), 8), Solid(WithAlpha(Lighter(accent, 0.5f), 0.45f)));
    r.Fill(Circle(s.P(0, 0), s.L(0.62f)), Radial(s.P(0, 0), s.L(0.62f), kWhite, Lighter(accent, 0.1f)));
    r.Fill(Ring(s.P(0, 0), s.L(0.62f), s.L(0.03f)), Solid(kWhite));
    return r;
}

}  // namespace

Raster PaintDevicePart(const Recipe& rc) {
    Rgba body = rc.Colour("color", {0.85f, 0.1f, 0.15f, 1}), accent = rc.Colour("accent", {1, 0.8f, 0.2f, 1});
    const std::string& kind = rc.kind();
    if (kind == "device-body") return Body(rc, body, accent);
    if (kind == "device-top") return Top(rc, accent);
    if (kind == "device-cover") return Cover(rc, body, accent);
    if (kind == "device-core") return Core(rc, accent);
    rc.Fail("/kind", "'" + kind + "' is not a device part: device-body, device-top, device-cover, device-core");
}

}  // namespace assetgen
