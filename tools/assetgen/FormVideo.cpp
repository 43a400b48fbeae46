/*
 * Turns a recipe into a short animated title and the sound that goes with it. FormVideo reads the
 * recipe once, fills in the format and returns a function that paints any frame from its number
 * alone, with no state carried from one frame to the next. FormVideoSound takes its length from
 * that same format, so it has to be called after FormVideo.
 */
#include "FormVideo.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "PaintKit.h"
#include "Random.h"
#include "Synth.h"

namespace assetgen {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Starts fast and settles slowly: half way through, the result is already 1 - 0.125 = 0.875. The
// clamp holds it at 0 before the start and 1 after the end, so callers can pass times outside the
// range.
float EaseOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// Fixed for the whole video: direction in radians, trips from centre to corner per second, and the
// part of the trip already done at time 0.
struct Particle {
    float angle, speed, offset, size;
};

}  // namespace

FrameDraw FormVideo(const Recipe& rc, VideoFormat& format) {
    Space size = SizeOf(rc, 640, 360);
    // Clearing the lowest bit makes the size even (641 becomes 640), which video with colour
    // stored at half resolution needs.
    format.width = size.width & ~1;
    format.height = size.height & ~1;
    format.fps = std::clamp(rc.Integer("fps", 30), 10, 60);
    const float seconds = rc.Number("seconds", 3);
    if (seconds <= 0 || seconds > 30) rc.Fail("/seconds", "a video lasts more than 0 and at most 30 seconds");
    // At least one frame even where rounding gives none: 0.01 s at 30 fps is 0.3 frames.
    format.frames = std::max(1, int(std::lround(seconds * format.fps)));

    const Rgba colour = rc.Colour("color", {0.2f, 0.45f, 0.95f, 1}), accent = rc.Colour("accent", kWhite);
    const std::string title = rc.Text("title", "X"), subtitle = rc.Text("subtitle", "");
    std::vector<Particle> particles;
    Rng rng(rc.seed());
    // The seed comes from the recipe and braces evaluate from left to right, so the same recipe
    // gives the same particles. Reordering these draws changes the picture.
    for (int i = 0; i < 36; ++i)
        particles.push_back({rng.Range(0, kTau), rng.Range(0.25f, 0.7f), rng.Unit(), rng.Range(1.5f, 4)});
    const int fps = format.fps;
    const Rgba centre = Lighter(colour, 0.25f), edge = Darker(colour, 0.8f);

    // The background's rays turn with time; each pixel's distance and the cosine and sine of
    // its ray angle are the same on every frame.
    struct Polar {
        float d, c, s;
    };
    // Shared, because the returned function captures by copy: copies of it then point to one table
    // instead of duplicating 230400 entries at 640 × 360.
    auto field = std::make_shared<std::vector<Polar>>();
    const Vec mid{format.width / 2.0f, format.height / 2.0f};
    const float reach = Length(mid.x, mid.y);
    for (int y = 0; y < format.height; ++y)
        for (int x = 0; x < format.width; ++x) {
            // The factor 12 makes twelve rays around the full turn.
            float dx = x + 0.5f - mid.x, dy = y + 0.5f - mid.y, angle = 12 * std::atan2(dy, dx);
            field->push_back({Length(dx, dy) / reach, std::cos(angle), std::sin(angle)});
        }

    return [=](int frame, Raster& r) {
        const float t = float(frame) / fps, w = float(r.width()), h = float(r.height());
        const float turnC = std::cos(t * 1.6f), turnS = std::sin(t * 1.6f);
        r.Wash([&](float x, float y) {
            // The raster must have the format's width, as the table was filled row by row at that
            // width.
            const Polar& p = (*field)[size_t(y) * r.width() + size_t(x)];
            // The sum formula gives cos(angle + 1.6 t) without a trigonometric call for every
            // pixel.
            float ray = 0.5f + 0.5f * (p.c * turnC - p.s * turnS);
            return Lighter(Mix(centre, edge, std::min(1.0f, p.d * 1.3f)), 0.18f * ray * ray * (1 - p.d));
        });
        for (int k = 0; k < 4; ++k) {  // rings travelling outwards
            // The four rings run a quarter of a cycle apart. Each has faded to nothing when its
            // phase wraps, so its jump back to the centre is not seen.
            float phase = std::fmod(t * 0.7f + k / 4.0f, 1.0f);
            r.FillSoft(Ring(mid, phase * w * 0.7f, 2), Solid(WithAlpha(accent, 0.55f * (1 - phase))), 10);
        }
        float hex = h * 0.38f * (0.8f + 0.2f * EaseOut(t / 0.6f));
        r.Fill(Subtract(Regular(mid, hex, 6, t * 0.08f), Regular(mid, hex - 5, 6, t * 0.08f)),
               Solid(WithAlpha(accent, 0.8f)));
        r.Fill(Subtract(Regular(mid, hex * 0.82f, 6, -t * 0.12f), Regular(mid, hex * 0.82f - 2, 6, -t * 0.12f)),
               Solid(WithAlpha(colour, 0.9f)));
        for (const Particle& p : particles) {
            float travel = std::fmod(t * p.speed + p.offset, 1.0f);
            Vec at{mid.x + std::cos(p.angle) * travel * reach, mid.y + std::sin(p.angle) * travel * reach};
            r.FillSoft(Circle(at, p.size), Solid(WithAlpha(Lighter(accent, 0.5f), 0.9f * (1 - travel))), p.size * 2);
        }

        TextStyle style;
        // The title arrives at 2.6 times its final size and shrinks to it within half a second.
        float grow = 1 + 1.6f * (1 - EaseOut(t / 0.5f));
        style.cell = FitCell(title, w * 0.62f, h * 0.045f) * grow;
        style.fill = WithAlpha(kWhite, EaseOut(t / 0.3f));
        style.outline = WithAlpha(Darker(colour, 0.7f), 0.9f * EaseOut(t / 0.3f));
        style.outlineWidth = style.cell * 0.5f;
        DrawText(r, title, mid, style);
        if (!subtitle.empty()) {
            TextStyle small = style;
            small.cell = FitCell(subtitle, w * 0.7f, h * 0.016f);  // inside a 4:3 crop of the picture
            small.outlineWidth = small.cell * 0.5f;
            // Before 0.6 s the argument is negative and the subtitle stays invisible; it is full
            // at 1 s.
            float appear = EaseOut((t - 0.6f) / 0.4f);
            small.fill = WithAlpha(accent, appear);
            small.outline = WithAlpha(kInk, 0.8f * appear);
            DrawText(r, subtitle, {mid.x, h * 0.82f}, small);
        }
        if (t < 0.25f) r.Wash(Solid(WithAlpha(kWhite, 1 - t / 0.25f)));  // the flash of the change
        // Fades to black over the last 0.3 s. Frame 89 of a 3 s video at 30 fps has 0.033 s left
        // and is about 89% black.
        if (float end = seconds - t; end < 0.3f) r.Wash(Solid({0, 0, 0, 1 - end / 0.3f}));
    };
}

Pcm FormVideoSound(const Recipe& rc, const VideoFormat& format) {
    // Taken from the frame count, not from the recipe, since rounding to whole frames may have
    // changed the length.
    const float seconds = float(format.frames) / float(format.fps);
    nlohmann::json layers = rc.Has("sound") ? rc.params()["sound"] : nlohmann::json::array({
        {{"kind", "noise"}, {"cutoff", {300, 5000}}, {"seconds", seconds * 0.8f}, {"gain", 0.25}},
        {{"kind", "sweep"}, {"from", 110}, {"to", 165}, {"wave", "saw"}, {"seconds", seconds}, {"gain", 0.22}},
        {{"kind", "sweep"}, {"at", seconds * 0.45f}, {"seconds", seconds * 0.35f}, {"gain", 0.3}},
        {{"kind", "chime"}, {"at", seconds * 0.7f}, {"seconds", std::min(1.5f, seconds * 0.3f)}, {"gain", 0.45}},
    });
    Pcm pcm = Synthesize(rc.With({{"layers", std::move(layers)}}));
    // Cuts a longer mix or pads a shorter one with silence, before Finish so that it works on just
    // the samples that are kept.
    pcm.samples.resize(size_t(double(seconds) * pcm.rate), 0.0f);  // as long as the pictures
    Finish(pcm, 0.7f);
    return pcm;
}

}  // namespace assetgen
