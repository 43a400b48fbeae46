// The span filler against SDL's software renderer: the same triangles (turned, skewed, scaled up
// and down, tinted, see-through, shaded from corner to corner, plain, cut by the target's edges
// and by a clip) blended over the same background give the same pixels, in each of the layouts
// a picture and a target come in. Hostile corners (not a number, far away, flat) draw nothing
// they should not and never read outside the picture. Whole frames (the render benchmark's scene,
// the demo, its road with the video) drawn with the filler and by SDL alone are the same.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "EngineScene.h"
#include "backends/sdl/SdlBackend.h"
#include "backends/sdl/SdlRenderOut.h"
#include "backends/sdl/SpanFiller.h"
#include "platform/content/TempFolder.h"
#include "runtime/Random.h"
#include "scripting/ScriptPlayer.h"

namespace ts {
namespace {

// The side of the square target in pixels. Pixels() packs its rows at this width, and Differences
// turns an index back into x and y with it.
constexpr int kSize = 96;

struct Picked {  // the part of the picture, corner to corner
    float u0, v0, u1, v1;
};
// kMirrored runs u backwards, from 0.75 down to 0.25, so the picture's step along a span is
// negative. kOneTexel has both corners at one point, so that step is zero.
constexpr Picked kAll{0, 0, 1, 1}, kMirrored{0.75f, 0.2f, 0.25f, 0.6f}, kOneTexel{0.3f, 0.45f, 0.3f, 0.45f};
constexpr SDL_Rect kWhole{0, 0, kSize, kSize};

// The table below fills this by position: a quad that gives a clip must also give textured, and
// one that gives a part of the picture must give both. The colours go with the corners in the
// order Corners makes them: top left, top right, bottom right, bottom left, before the turn.
struct Quad {
    const char* name;
    float cx, cy, w, h, degrees, skew;  // centre, size, turn, and x moved by skew × y
    SDL_Color colours[4];
    bool textured = true;
    SDL_Rect clip = kWhole;
    Picked picked = kAll;
};

constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kTint{255, 120, 40, 255}, kHalf{255, 255, 255, 128}, kTintHalf{90, 200, 255, 77};

const Quad kQuads[] = {
    {"turned 30", 48, 48, 40, 30, 30, 0, {kWhite, kWhite, kWhite, kWhite}},
    {"turned 45", 48.3f, 47.6f, 50, 50, 45, 0, {kWhite, kWhite, kWhite, kWhite}},
    {"turned 90", 40, 50, 33, 21, 90, 0, {kWhite, kWhite, kWhite, kWhite}},
    {"turned 137", 50.5f, 44.25f, 60, 24, 137, 0, {kWhite, kWhite, kWhite, kWhite}},
    {"turned -12.5", 48, 48, 70, 45, -12.5f, 0, {kWhite, kWhite, kWhite, kWhite}},
    {"skewed", 48, 48, 40, 40, 0, 0.6f, {kWhite, kWhite, kWhite, kWhite}},
    {"skewed and turned", 48, 48, 40, 30, 20, -0.4f, {kWhite, kWhite, kWhite, kWhite}},
    {"scaled up", 48, 48, 90, 80, 8, 0, {kWhite, kWhite, kWhite, kWhite}},
    {"scaled down", 48, 48, 9, 7, 33, 0, {kWhite, kWhite, kWhite, kWhite}},
    {"tinted", 48, 48, 50, 40, 25, 0, {kTint, kTint, kTint, kTint}},
    {"half see-through", 48, 48, 50, 40, 65, 0, {kHalf, kHalf, kHalf, kHalf}},
    {"tinted see-through", 48, 48, 50, 40, 200, 0, {kTintHalf, kTintHalf, kTintHalf, kTintHalf}},
    {"shaded corners", 48, 48, 60, 40, 15, 0, {kWhite, kTint, kHalf, kTintHalf}},
    {"plain", 48, 48, 50, 30, 40, 0, {kTintHalf, kTintHalf, kTintHalf, kTintHalf}, false},
    {"plain shaded", 48, 48, 50, 30, 40, 0.2f, {kWhite, kTint, kHalf, kTintHalf}, false},
    {"cut at the left and top", 4, 6, 50, 40, 30, 0, {kHalf, kHalf, kHalf, kHalf}},
    {"cut at the right and bottom", 90, 93, 50, 40, 160, 0, {kWhite, kWhite, kWhite, kWhite}},
    {"beyond every edge", 48, 48, 300, 260, 10, 0, {kTint, kTint, kTint, kTint}},
    {"clipped", 48, 48, 60, 50, 30, 0, {kWhite, kWhite, kWhite, kWhite}, true, {20, 30, 41, 27}},
    {"part of the picture, mirrored", 48, 48, 50, 40, 30, 0, {kWhite, kWhite, kWhite, kWhite}, true, kWhole, kMirrored},
    {"one texel stretched", 48, 48, 50, 40, 30, 0, {kWhite, kWhite, kWhite, kWhite}, true, kWhole, kOneTexel},
    {"a sliver", 48, 48, 70, 1.6f, 30, 0, {kWhite, kWhite, kWhite, kWhite}},
};

// Skews the corner about the centre, then turns it, then moves it into place. With y pointing
// down, a positive angle turns clockwise on the screen. For "turned 90" the first corner is
// (-16.5, -10.5) from the centre (40, 50) and lands at about (50.5, 33.5).
void Corners(const Quad& q, SDL_Vertex (&v)[4]) {
    const float c = std::cos(q.degrees * std::numbers::pi_v<float> / 180),
                s = std::sin(q.degrees * std::numbers::pi_v<float> / 180);
    const float at[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const auto& p = q.picked;
    const float uv[4][2] = {{p.u0, p.v0}, {p.u1, p.v0}, {p.u1, p.v1}, {p.u0, p.v1}};
    for (int i = 0; i < 4; ++i) {
        float x = at[i][0] * q.w / 2, y = at[i][1] * q.h / 2;
        // Before the turn, so that the skew follows the quad's own axes. In "skewed" the first
        // corner goes from (-20, -20) to (-32, -20).
        x += q.skew * y;
        v[i] = {{q.cx + c * x - s * y, q.cy + s * x + c * y}, q.colours[i], {uv[i][0], uv[i][1]}};
    }
}

// A picture whose every texel differs from its neighbours, alpha from clear to opaque.
std::vector<Uint32> Picture(int w, int h) {
    std::vector<Uint32> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Every fifth diagonal is opaque. Of the rest, texels whose x and y differ by a
            // multiple of 4 are clear, as 37x + 11y leaves the same remainder by 4 as x - y. The
            // others take a mixed value: (0, 0) gives 255, (1, 1) gives 0 and (1, 0) gives 29. The
            // single texel of a 1×1 picture is therefore opaque.
            const Uint32 a = (x + y) % 5 == 0 ? 255 : (x * 37 + y * 11) % 4 == 0 ? 0 : Uint32(x * 29 + y * 53) & 255;
            p[size_t(y) * w + x] =
                a << 24 | Uint32(x * 16 & 255) << 16 | Uint32(y * 16 & 255) << 8 | Uint32((x ^ y) * 9 & 255);
        }
    return p;
}

// One target that both ways of drawing write to, with one picture that both read. Neither clears
// it, so Background has to be called before each drawing, and Pixels has to copy a result before
// the next one covers it.
struct Fixture {
    SDL_Surface* target;
    SDL_Renderer* renderer;
    SDL_Texture* texture = nullptr;
    Fixture(Uint32 targetFormat, Uint32 pictureFormat, int w, int h) {
        target = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, targetFormat);
        renderer = SDL_CreateSoftwareRenderer(target);
        SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        const std::vector<Uint32> texels = Picture(w, h);
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<Uint8*>(argb->pixels) + y * argb->pitch, &texels[size_t(y) * w], size_t(w) * 4);
        // The picture is made once as ARGB and converted, so each layout holds the same colours. A
        // layout without alpha loses the picture's alpha, and only the corners' alpha is left to
        // blend.
        SDL_Surface* laid = SDL_ConvertSurfaceFormat(argb, pictureFormat, 0);
        texture = SDL_CreateTexture(renderer, pictureFormat, SDL_TEXTUREACCESS_STREAMING, w, h);
        SDL_UpdateTexture(texture, nullptr, laid->pixels, laid->pitch);
        // Set for the opaque layout as well: see-through corners must blend there too.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(laid);
        SDL_FreeSurface(argb);
    }
    // The renderer draws into the target, so it goes before the surface does. Destroying it also
    // frees the textures still made from it, the white one among them.
    ~Fixture() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
    }
    // A background with every channel varied, alpha too.
    void Background() {
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The casts wrap: alpha climbs from 100 to 255 where x + y is 155, then starts
                // again at 0, and is 34 in the far corner (95 + 95 + 100 = 290). A target without
                // alpha drops it.
                const Uint32 p =
                    SDL_MapRGBA(target->format, Uint8(x * 5), Uint8(y * 3), Uint8(x * y), Uint8(100 + x + y));
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + y * target->pitch)[x] = p;
            }
    }
    std::vector<Uint32> Pixels() const {
        std::vector<Uint32> p(kSize * kSize);
        // Row by row, since a surface's pitch may be longer than its pixels, while the copy has no
        // gaps.
        for (int y = 0; y < kSize; ++y)
            std::memcpy(&p[size_t(y) * kSize], static_cast<Uint8*>(target->pixels) + y * target->pitch, kSize * 4);
        return p;
    }
    void BySdl(const SDL_Vertex* v, int count, const int* indices, int indexCount, bool textured,
               const SDL_Rect& clip) {
        SDL_RenderSetClipRect(renderer, &clip);
        SDL_RenderGeometry(renderer, textured ? texture : White(), v, count, indices, indexCount);
        // The renderer queues its commands. Without the flush, Pixels could read the surface
        // before the triangles are in it, and a later Background could be drawn over.
        SDL_RenderFlush(renderer);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_RenderFlush(renderer);
    }
    // Hands the filler the texture's own memory, locked for as long as the triangles read it. The
    // target needs no lock here, as the filler gets the surface itself, and SDL's queue was
    // flushed by BySdl.
    void ByFiller(const SDL_Vertex* v, const int* indices, int indexCount, bool textured, const SDL_Rect& clip) {
        SpanFiller::Texels texels;
        void* pixels = nullptr;
        ASSERT_EQ(SDL_QueryTexture(texture, &texels.format, nullptr, &texels.width, &texels.height), 0);
        ASSERT_EQ(SDL_LockTexture(texture, nullptr, &pixels, &texels.pitch), 0);
        texels.pixels = static_cast<const uint8_t*>(pixels);
        const SpanFiller filler(target, clip);
        ASSERT_TRUE(filler.ok());
        ASSERT_TRUE(filler.Reads(texels));
        // Three indices make a triangle: 0, 1, 2, 0, 2, 3 gives two that share the side from
        // corner 0 to corner 2.
        for (int i = 0; i + 2 < indexCount; i += 3)
            filler.Triangle(textured ? &texels : nullptr, v[indices[i]], v[indices[i + 1]], v[indices[i + 2]]);
        SDL_UnlockTexture(texture);
    }
    // Plain colours as SdlRenderOut draws them through SDL: a white picture.
    SDL_Texture* White() {
        if (!white) {
            // Made on first use. White times a corner's colour is that colour, so the result is
            // the plain shade. A row is two texels of 4 bytes, hence the pitch of 8 below.
            white = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2, 2);
            const Uint32 p[4] = {~0u, ~0u, ~0u, ~0u};
            SDL_UpdateTexture(white, nullptr, p, 8);
            SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
        }
        return white;
    }
    SDL_Texture* white = nullptr;
};

// An empty string means equal, so that a failed comparison prints where to look. Index 1000 is
// reported as 40,10, since 1000 = 10 × 96 + 40. Both must be of the same length, as only the first
// one's is looked at.
std::string Differences(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    int count = 0;
    std::string first;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ == 0)
            first = " first at " + std::to_string(i % kSize) + "," + std::to_string(i / kSize);
    return count ? std::to_string(count) + " pixels differ," + first : std::string();
}

struct Layouts {
    Uint32 target, picture;
    const char* name;
};

// SDL names a format by its 32-bit value from the top byte down, so ABGR8888 lies in memory as R,
// G, B, A on a little-endian machine. RGB888 takes 32 bits as well, its top byte unused, which
// lets the fixture copy 4 bytes a pixel throughout.
const Layouts kLayouts[] = {
    {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, "ARGB target, RGBA picture"},
    {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, "ARGB target, ARGB picture"},
    {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888, "opaque target, ARGB picture"},
    {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, "ARGB target, opaque picture"},
};

TEST(SpanFiller, FillsTheSamePixelsAsSdl) {
    for (const Layouts& layout : kLayouts)
        for (const auto& [w, h] : {std::pair{23, 17}, std::pair{64, 64}, std::pair{1, 1}}) {
            Fixture f(layout.target, layout.picture, w, h);
            ASSERT_TRUE(f.renderer && f.texture) << SDL_GetError();
            for (const Quad& q : kQuads) {
                SDL_Vertex v[4];
                Corners(q, v);
                // The shared diagonal matters most with see-through colours: a pixel on it that
                // both triangles painted, or neither, would come out different.
                const int indices[6] = {0, 1, 2, 0, 2, 3};
                f.Background();
                const std::vector<Uint32> background = f.Pixels();
                f.BySdl(v, 4, indices, 6, q.textured, q.clip);
                const std::vector<Uint32> sdl = f.Pixels();
                // Without this, a quad that neither way draws would pass as equal.
                EXPECT_NE(sdl, background) << q.name << ": SDL drew nothing";
                f.Background();
                f.ByFiller(v, indices, 6, q.textured, q.clip);
                EXPECT_EQ(Differences(f.Pixels(), sdl), "")
                    << q.name << ", " << layout.name << ", picture " << w << "×" << h;
            }
        }
}

TEST(SpanFiller, HostileCornersDrawNothingAndReadOnlyThePicture) {
    Fixture f(SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, 5, 3);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // `draws` says whether the target must change under a clip that has an area. Bad picture
    // coordinates do not stop a triangle whose corners are in range; bad positions do. Corners at
    // ±500000 are within 2^19 (524288) and draw, while those of the far-away case lie beyond it.
    struct Case {
        const char* name;
        SDL_Vertex v[3];
        bool draws;
    } cases[] = {
        {"not a number", {{{nan, 10}, kWhite, {0, 0}}, {{50, 10}, kWhite, {1, 0}}, {{50, 60}, kWhite, {1, 1}}}, false},
        {"infinite", {{{10, 10}, kWhite, {0, 0}}, {{inf, 10}, kWhite, {1, 0}}, {{50, -inf}, kWhite, {1, 1}}}, false},
        {"far away",
         {{{1e30f, 10}, kWhite, {0, 0}}, {{50, 1e9f}, kWhite, {1, 0}}, {{-1e7f, 60}, kWhite, {1, 1}}},
         false},
        {"flat", {{{10, 10}, kWhite, {0, 0}}, {{50, 50}, kWhite, {1, 0}}, {{90, 90}, kWhite, {1, 1}}}, false},
        {"a point", {{{10, 10}, kWhite, {0, 0}}, {{10, 10}, kWhite, {1, 0}}, {{10, 10}, kWhite, {1, 1}}}, false},
        {"picture coordinates far outside",
         {{{10, 10}, kWhite, {-1e9f, 3}}, {{80, 10}, kWhite, {1e9f, nan}}, {{40, 80}, kWhite, {inf, -inf}}},
         true},
        {"the picture's far edge alone",
         {{{10, 10}, kWhite, {1, 1}}, {{80, 10}, kWhite, {1, 1}}, {{40, 80}, kWhite, {1, 1}}},
         true},
        {"within ±2^19 pixels",
         {{{-500000, -500000}, kWhite, {0, 0}}, {{500000, -500000}, kWhite, {1, 0}}, {{0, 500000}, kWhite, {1, 1}}},
         true},
    };
    SpanFiller::Texels texels;
    void* pixels = nullptr;
    ASSERT_EQ(SDL_QueryTexture(f.texture, &texels.format, nullptr, &texels.width, &texels.height), 0);
    ASSERT_EQ(SDL_LockTexture(f.texture, nullptr, &pixels, &texels.pitch), 0);
    // Only the picture's own rows (no slack beyond them), so that a read past it is caught.
    std::vector<uint8_t> tight(size_t(texels.width) * 4 * texels.height);
    // The copy has 5 × 4 = 20 bytes a row and 60 in all, and the texture can be unlocked once it
    // is made.
    for (int y = 0; y < texels.height; ++y)
        std::memcpy(&tight[size_t(y) * texels.width * 4], static_cast<uint8_t*>(pixels) + y * texels.pitch,
                    size_t(texels.width) * 4);
    SDL_UnlockTexture(f.texture);
    texels.pixels = tight.data();
    texels.pitch = texels.width * 4;
    // The second clip reaches far past the target on all sides, so the filler has to cut it to the
    // surface itself. The third has a negative width and counts as empty: nothing may draw in it,
    // whatever the case says.
    for (const SDL_Rect clip :
         {SDL_Rect{0, 0, kSize, kSize}, SDL_Rect{-50, -50, 1 << 30, 1 << 30}, SDL_Rect{70, 70, -5, 9}}) {
        const SpanFiller filler(f.target, clip);
        ASSERT_TRUE(filler.ok());
        for (const Case& c : cases) {
            f.Background();
            const std::vector<Uint32> before = f.Pixels();
            filler.Triangle(&texels, c.v[0], c.v[1], c.v[2]);
            const bool drawn = f.Pixels() != before;
            EXPECT_EQ(drawn, c.draws && clip.w > 0) << c.name << " in the clip at " << clip.x << "," << clip.y;
        }
    }
    // Each description below is wrong in one way, so that each refusal has one cause. The wide
    // one, for instance, has a pitch that fits its width of 2^20, and the short one has 8 bytes a
    // row where 5 texels need 20.
    SpanFiller::Texels none{nullptr, 0, 0, 0, SDL_PIXELFORMAT_ARGB8888};
    const SpanFiller filler(f.target, {0, 0, kSize, kSize});
    EXPECT_FALSE(filler.Reads(none));
    EXPECT_FALSE(filler.Reads({tight.data(), 1 << 20, 1, 4 << 20, SDL_PIXELFORMAT_ARGB8888}));  // too wide
    EXPECT_FALSE(filler.Reads({tight.data(), 5, 3, 20, SDL_PIXELFORMAT_RGB565}));
    EXPECT_FALSE(filler.Reads({tight.data(), 5, 3, 8, SDL_PIXELFORMAT_ARGB8888}));  // rows shorter than the picture
    // The target has its own check: a surface of 16 bits a pixel is refused when the filler is
    // made, before any triangle.
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 16, SDL_PIXELFORMAT_RGB565);
    EXPECT_FALSE(SpanFiller(small, {0, 0, 8, 8}).ok());
    SDL_FreeSurface(small);
}

// Frame `frames` of a stage drawn headless, as BGRA pixels: with the span filler, or by SDL alone.
template <class Make>
std::vector<uint8_t> Frame(bool spans, int frames, Make&& make) {
    // Both runs must start from the same numbers, or the frames would differ for reasons other
    // than the filler.
    Random::Seed(1);  // each run the same moves
    Stage stage;
    std::string error;
    std::unique_ptr<SdlBackend> backend = SdlBackend::Start(stage, {true, 1280, 720, true}, error);
    EXPECT_TRUE(backend) << error;
    // An ASSERT cannot be used in a function that returns a value, so a failed start gives an
    // empty shot, which ExpectSame turns into a failure.
    if (!backend) return {};
    backend->renderOut().FillSpans(spans);
    backend->renderOut().DrawOnlyCaptured(true);  // the last alone
    std::vector<uint8_t> shot;
    // `make` fills the stage once, before Play, and returns what is to be done before each frame.
    // That callable lives to the end of the run and so keeps alive whatever it holds, such as the
    // scene or the script's player.
    auto moves = make(stage);
    stage.Play();
    for (int i = 0; i < frames; ++i) {
        // Tapped only before the last frame, so the one picture kept is that of frame `frames`:
        // with 3 frames, when i is 2.
        if (i == frames - 1) backend->renderOut().TapFrames([&](std::vector<uint8_t>& bgra, int, int) { shot = bgra; });
        backend->PumpEvents();
        moves();
        // A fixed step rather than the real clock, so that both runs reach the same moment however
        // long the drawing takes. At 60 steps a second, 180 frames are 3 s and 330 are 5.5 s.
        stage.RunFrame(Stage::kFixedStep);
    }
    return shot;
}

// Calls `make` once for each run, each time with a new stage, so it must not use up or change what
// it captures.
template <class Make>
void ExpectSame(const char* name, int frames, Make&& make) {
    const std::vector<uint8_t> bySdl = Frame(false, frames, make), shot = Frame(true, frames, make);
    // Two runs that both failed to give a picture would compare equal.
    ASSERT_FALSE(shot.empty()) << name;
    EXPECT_TRUE(shot == bySdl) << name;
}

TEST(SpanFiller, WholeFramesAreTheSameAsSdlsOwn) {
    ExpectSame("the render benchmark's scene", 3, [](Stage& stage) {
        // Shared, because the returned callable has to outlive this function and can be copied.
        auto scene = std::make_shared<bench::EngineScene>(stage, 1000, 100);
        return [scene] { scene->Turn(); };
    });
    ExpectSame("the demo at 3 s", 180, [](Stage& stage) {
        EXPECT_TRUE(LoadStage(stage, TOYSTAGE_DEMO_STAGE).loaded);
        return [] {};
    });
    // Upright lines of one colour: SDL copies their quads as rectangles, which are left to it.
    test::TempFolder dir;
    // Both lines are see-through and cross at (2, 1), so the order of drawing and any pixel
    // blended twice would show. Each has a middle point, which puts a joint between two pieces of
    // one colour.
    dir.Write("stage.json", R"({ "objects": [
        { "name": "Main Camera", "position": [0, 0, -10],
          "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#203040"}] },
        { "name": "Level", "components": [{"type": "LineRenderer", "positions": [[-6, 1, 0], [0, 1, 0], [6, 1, 0]],
            "startWidth": 0.7, "endWidth": 0.7, "colorGradient": {"colors": [{"color": [1, 0.5, 0.2, 0.6], "time": 0},
            {"color": [1, 0.5, 0.2, 0.6], "time": 1}]}}] },
        { "name": "Upright", "components": [{"type": "LineRenderer", "positions": [[2, -4, 0], [2, 0, 0], [2, 4, 0]],
            "startWidth": 0.9, "endWidth": 0.9, "colorGradient": {"colors": [{"color": [0.2, 1, 0.5, 0.4], "time": 0},
            {"color": [0.2, 1, 0.5, 0.4], "time": 1}]}}] }
    ] })");
    ExpectSame("upright lines of one colour", 2, [&](Stage& stage) {
        EXPECT_TRUE(LoadStage(stage, dir.path()).loaded);
        return [] {};
    });
    // The road with the video as the device opens: turned rays, lightning, tinted glows.
    ExpectSame("the road with the video at 5.5 s", 330, [](Stage& stage) {
        EXPECT_TRUE(LoadStage(stage, TOYSTAGE_DEMO_STAGE).loaded);
        InputScript script;
        std::string error;
        EXPECT_TRUE(LoadInputScript(std::string(TOYSTAGE_ROADS) + "/with-video.road", script, error)) << error;
        auto player = std::make_shared<ScriptPlayer>(stage, std::move(script));
        // Runs before each frame, giving the script the stage's time so far. The stage is held by
        // reference, which holds good because Frame declares it before the callable and so
        // destroys it after.
        return [player, &stage] { EXPECT_TRUE(player->Play(stage.clock().unscaledTime())) << player->failure(); };
    });
}

}  // namespace
}  // namespace ts
