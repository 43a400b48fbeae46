// Full-stage backgrounds, 16:9 and opaque; the stage scales them past the screen's edges.
//   "style": grid (the opened device), lines (a hero's line background), card (a card's
//   transformation background); "color" the base, "colors" the lines' colours (a list),
//   "spread": "rainbow" to run the lines through every hue instead, "label" a large faint
//   name (card).
#include <cmath>

#include "PaintKit.h"
#include "Painters.h"
#include "Random.h"

namespace assetgen {
namespace {

// Distance is measured against the centre-to-corner length, so d is 0 in the middle and 1 in the
// corners. Squaring it keeps the middle clear: at 1280 × 720 the side edges, halfway up, have d of
// about 0.87 and an alpha near 0.42, the corners 0.55.
void Vignette(Raster& r) {
    const Vec mid{r.width() * 0.5f, r.height() * 0.5f};
    const float reach = Length(mid.x, mid.y);
    r.Wash([=](float x, float y) {
        float d = Length(x - mid.x, y - mid.y) / reach;
        return Rgba{0, 0, 0, 0.55f * d * d};
    });
}

}  // namespace

Raster PaintBackground(const Recipe& rc) {
    Space s = SizeOf(rc, 1280, 720);
    Raster r(s.width, s.height);
    const float w = float(s.width), h = float(s.height);
    const std::string style = rc.Text("style", "lines");
    Rgba base = rc.Colour("color", {0.05f, 0.08f, 0.2f, 1});
    std::vector<Rgba> colours = rc.Colours("colors", {{0.3f, 0.7f, 1, 1}});
    const bool rainbow = rc.Text("spread", "") == "rainbow";
    Rng rng(rc.seed());
    r.Wash(Linear({0, 0}, Lighter(base, 0.12f), {0, h}, Darker(base, 0.5f)));

    if (style == "grid") {
        const float step = h / 12;
        // Starting at the remainder puts one line exactly through the centre. At 1280 × 720 the
        // step is 60, so the columns run 40, 100 and on through 640, and the rows start at 0 and
        // pass through 360.
        for (float x = std::fmod(w / 2, step); x < w; x += step)
            r.Fill(RoundRect({x, h / 2}, {1, h / 2}, 0), Solid(WithAlpha(colours[0], 0.12f)));
        for (float y = std::fmod(h / 2, step); y < h; y += step)
            r.Fill(RoundRect({w / 2, y}, {w / 2, 1}, 0), Solid(WithAlpha(colours[0], 0.12f)));
        // Radii grow from 0.16 to 0.56 of the height while alpha falls from 0.25 to 0.09; the
        // widest ring runs off the top and bottom.
        for (int i = 0; i < 5; ++i)
            r.Fill(Ring({w / 2, h / 2}, h * (0.16f + 0.1f * i), 1.5f), Solid(WithAlpha(colours[0], 0.25f - 0.04f * i)));
        r.FillSoft(Circle({w / 2, h / 2}, h * 0.1f), Solid(WithAlpha(colours[0], 0.35f)), h * 0.35f);
    } else if (style == "lines") {
        for (int i = 0; i < 26; ++i) {
            Rgba c = rainbow ? Hsv(float(i) / 26, 0.75f, 1) : colours[i % colours.size()];
            // The order of these draws is part of the picture: swapping or adding one changes the
            // lines that the same seed gives.
            float y = rng.Range(0, h), slope = rng.Range(-0.18f, 0.18f), width = rng.Range(1.5f, 4.5f);
            // Both ends lie 20 pixels outside the picture, so the core's round caps stay out of
            // sight.
            Vec a{-20, y}, b{w + 20, y + slope * w};
            r.FillSoft(Capsule(a, b, width), Solid(WithAlpha(c, 0.5f)), width * 5);
            r.Fill(Capsule(a, b, width * 0.4f), Solid(WithAlpha(Lighter(c, 0.5f), 0.9f)));
            for (int k = 0; k < 2; ++k) {  // circuit nodes along the line
                float t = rng.Unit();
                r.Fill(Circle(a + (b - a) * t, width * 2.2f), Solid(WithAlpha(Lighter(c, 0.6f), 0.95f)));
            }
        }
    } else if (style == "card") {
        const Vec mid{w / 2, h / 2};
        Rgba c = colours[0];
        r.Wash([=](float x, float y) {
            // The factor 14 gives fourteen rays. It must stay a whole number, or a seam would show
            // on the left, where atan2 jumps from pi to -pi. Alpha runs from 0.1 between rays to
            // 0.22 on them.
            float angle = std::atan2(y - mid.y, x - mid.x), ray = 0.5f + 0.5f * std::cos(angle * 14);
            return WithAlpha(c, 0.1f + 0.12f * ray * ray);
        });
        r.FillSoft(Circle(mid, h * 0.2f), Solid(WithAlpha(Lighter(c, 0.4f), 0.6f)), h * 0.35f);
        r.Fill(Ring(mid, h * 0.42f, h * 0.012f), Solid(WithAlpha(c, 0.6f)));
        r.Fill(Ring(mid, h * 0.46f, h * 0.004f), Solid(WithAlpha(kWhite, 0.5f)));
        TextStyle big;
        std::string name = rc.Text("label", "");
        big.cell = FitCell(name, w * 0.9f, h * 0.05f);
        big.fill = WithAlpha(kWhite, 0.14f);
        DrawText(r, name, {w / 2, h * 0.88f}, big);
    } else {
        rc.Fail("/style", "'" + style + "' is not a background: grid, lines or card");
    }
    // Comes after the style's own drawing so that lines, rings and label darken towards the
    // corners together with the base.
    Vignette(r);
    return r;
}

}  // namespace assetgen
