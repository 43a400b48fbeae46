// Effects laid over the stage: bursts, glows, rings, sparkles, shards, beams, streaks, bars
// and the character emblem of a card.
//   "style", "color", "accent", "label" (emblem only)
#include <cmath>
#include <numbers>

#include "PaintKit.h"
#include "Painters.h"
#include "Random.h"

namespace assetgen {

// Each style draws in pixels with y pointing down and scales its shapes by the picture's width or
// height, so another size in the recipe keeps the proportions.
Raster PaintEffect(const Recipe& rc) {
    const std::string style = rc.Text("style", "glow");
    // Default sizes by style: beam 240 × 900, bar 400 × 80, streaks 800 × 400, the others 400 ×
    // 400. A new style that is not square needs an entry in both chains.
    Space s = SizeOf(rc,
                     style == "beam"      ? 240
                     : style == "bar"     ? 400
                     : style == "streaks" ? 800
                                          : 400,
                     style == "beam"  ? 900
                     : style == "bar" ? 80
                                      : 400);
    Raster r(s.width, s.height);
    Rgba c = rc.Colour("color", {1, 0.85f, 0.3f, 1}), accent = rc.Colour("accent", kWhite);
    const float w = float(s.width), h = float(s.height);
    const Vec mid{w / 2, h / 2};
    Rng rng(rc.seed());
    if (style == "glow") {
        // Core radius and softness add up to half the width, 0.12 + 0.38, which is also where the
        // gradient reaches zero alpha, so the glow ends without a visible edge.
        r.FillSoft(Circle(mid, w * 0.12f), Radial(mid, w * 0.5f, Lighter(c, 0.6f), WithAlpha(c, 0)), w * 0.38f);
    } else if (style == "burst") {
        r.FillSoft(Circle(mid, w * 0.18f), Solid(WithAlpha(c, 0.7f)), w * 0.3f);
        r.Fill(Star(mid, w * 0.48f, w * 0.14f, 12), Radial(mid, w * 0.48f, kWhite, WithAlpha(c, 0.2f)));
        // A sixteenth of a turn is half the gap between eight points. Unturned, four of them would
        // lie along points of the twelve-pointed star behind.
        r.Fill(Star(mid, w * 0.3f, w * 0.1f, 8, 1.0f / 16), Solid(WithAlpha(accent, 0.9f)));
        r.Fill(Circle(mid, w * 0.1f), Solid(kWhite));
    } else if (style == "ring") {
        r.FillSoft(Ring(mid, w * 0.4f, w * 0.02f), Solid(WithAlpha(c, 0.8f)), w * 0.06f);
        r.Fill(Ring(mid, w * 0.4f, w * 0.012f), Solid(accent));
        r.Fill(Ring(mid, w * 0.3f, w * 0.005f), Solid(WithAlpha(c, 0.8f)));
    } else if (style == "sparkle") {
        r.FillSoft(Circle(mid, w * 0.05f), Solid(WithAlpha(c, 0.9f)), w * 0.25f);
        r.Fill(Star(mid, w * 0.48f, w * 0.05f, 4), Radial(mid, w * 0.48f, kWhite, WithAlpha(c, 0.3f)));
    } else if (style == "shards") {
        for (int i = 0; i < 14; ++i) {
            // Angle and distance are drawn first, then size and turn; this order fixes the pattern
            // a seed gives.
            float angle = rng.Range(0, 2 * std::numbers::pi_v<float>), dist = rng.Range(0.12f, 0.42f) * w;
            Vec at{mid.x + std::cos(angle) * dist, mid.y + std::sin(angle) * dist};
            float size = rng.Range(0.04f, 0.09f) * w, turn = rng.Unit();
            // Every third shard, starting with the first, takes the accent: five of the fourteen.
            Outlined(r, Regular(at, size, 3, turn), Solid(i % 3 ? c : accent), w * 0.006f);
        }
    } else if (style == "beam") {
        // Colours run from the top edge to the bottom one, so the beam is bright above and nearly
        // gone below.
        r.FillSoft(RoundRect(mid, {w * 0.12f, h * 0.46f}, w * 0.12f),
                   Linear({0, 0}, WithAlpha(Lighter(c, 0.5f), 0.95f), {0, h}, WithAlpha(c, 0.15f)), w * 0.3f);
        r.Fill(RoundRect(mid, {w * 0.04f, h * 0.45f}, w * 0.04f),
               Linear({0, 0}, kWhite, {0, h}, WithAlpha(kWhite, 0.1f)));
    } else if (style == "streaks") {
        for (int i = 0; i < 9; ++i) {
            // Rows are 0.09 of the height apart, 36 pixels at 400, so a shift of up to 6 pixels
            // either way keeps them in order.
            float y = h * (0.12f + 0.09f * i) + rng.Range(-6, 6), len = rng.Range(0.45f, 0.9f) * w;
            // Only the room left over is shared out, which keeps the streak inside the width: at
            // 800 wide and 600 long, x0 lies between 4 and 196.
            float x0 = rng.Range(0.02f, 0.98f) * (w - len);
            Vec a{x0, y + len * 0.25f}, b{x0 + len, y - len * 0.25f};
            Rgba col = i % 2 ? c : accent;
            // The gradient follows the streak itself, from a clear tail at a to a full-coloured
            // head at b.
            r.FillSoft(Capsule(a, b, h * 0.008f), Linear(a, WithAlpha(col, 0), b, col), h * 0.03f);
            r.Fill(Capsule(a, b, h * 0.006f), Linear(a, WithAlpha(kWhite, 0), b, kWhite));
        }
    } else if (style == "bar") {
        r.FillSoft(RoundRect(mid, {w * 0.42f, h * 0.1f}, h * 0.1f), Solid(WithAlpha(c, 0.9f)), h * 0.35f);
        r.Fill(RoundRect(mid, {w * 0.4f, h * 0.05f}, h * 0.05f), Solid(kWhite));
    } else if (style == "emblem") {
        r.FillSoft(Circle(mid, w * 0.3f), Solid(WithAlpha(c, 0.55f)), w * 0.18f);
        // A twelfth of a turn is half the step between the hexagon's corners, so corners land
        // where the middles of the sides would be.
        Outlined(r, Regular(mid, w * 0.4f, 6, 1.0f / 12), Radial(mid, w * 0.4f, Lighter(c, 0.4f), Darker(c, 0.3f)),
                 w * 0.012f, accent);
        r.Fill(Star(mid, w * 0.34f, w * 0.2f, 12), Solid(WithAlpha(kWhite, 0.2f)));
        r.Fill(Ring(mid, w * 0.28f, w * 0.012f), Solid(accent));
        Label(r, rc.Text("label", ""), mid, w * 0.5f, w * 0.05f);
    } else {
        rc.Fail("/style",
                "'" + style + "' is not an effect: glow, burst, ring, sparkle, shards, beam, streaks, bar, emblem");
    }
    return r;
}

}  // namespace assetgen
