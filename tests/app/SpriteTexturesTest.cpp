// Sprites' textures over their budget: those unseen for a while are let go, the longest unseen
// first, those drawn lately stay whatever they hold, and one let go draws again when asked for.
// A picture drawn smaller than its file is held at about that size, with nothing lost there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "MediaFiles.h"
#include "backends/sdl/FileSprite.h"
#include "backends/sdl/SpriteTextures.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

// `sprite` drawn upright at `x`, `y` (pixels from the top-left) and `width` x `height`, turned
// by `degrees` about its top-left.
DrawList Drawn(const std::shared_ptr<Sprite>& sprite, float width, float height, float degrees = 0, float x = 0,
               float y = 0) {
    DrawList list;
    list.screen = {1000, 1000};
    DrawItem& item = list.Begin(DrawKind::sprite);
    item.sprite = sprite;
    const float c = std::cos(degrees * 3.14159265f / 180), s = std::sin(degrees * 3.14159265f / 180);
    const auto at = [&](float u, float v) {
        const float dx = u * width, dy = v * height;
        return list.Vertex({x + dx * c - dy * s, list.screen.y - (y + dx * s + dy * c)}, {1, 1, 1, 1}, {u, v});
    };
    const uint32_t a = at(0, 0), b = at(1, 0), d = at(1, 1), e = at(0, 1);
    list.Triangle(a, b, d);
    list.Triangle(a, d, e);
    return list;
}

SpriteTextures::Texture Get(SpriteTextures& textures, const std::shared_ptr<Sprite>& sprite, float size = 100) {
    const DrawList list = Drawn(sprite, size, size);
    return textures.Get(list, list.items[0]);
}

TEST(SpriteTextures, ThoseUnseenOverTheBudgetAreLetGoAndDrawAgain) {
    test::TempFolder dir;
    std::shared_ptr<Sprite> sprites[3];
    for (int i = 0; i < 3; ++i) {
        const auto file = dir.path() / ("p" + std::to_string(i) + ".png");
        test::WritePng(file, 100, 100, {1, 0.5f, 0, 1});
        std::string error;
        sprites[i] = DecodeSprite(file, error);
        ASSERT_TRUE(sprites[i]) << error;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(renderer);
    {
        SpriteTextures textures(renderer);
        constexpr size_t kPicture = 100 * 100 * 4;
        textures.SetBudget(2 * kPicture);
        for (auto& s : sprites) ASSERT_TRUE(Get(textures, s).texture);
        textures.EndFrame();
        // Only the last is drawn from now on; the first was seen last before the second.
        Get(textures, sprites[1]);
        for (int frame = 0; frame < 600; ++frame) {
            Get(textures, sprites[2]);
            textures.EndFrame();
        }
        EXPECT_EQ(textures.size(), 2u);  // the first went, which brought it within the budget
        EXPECT_EQ(textures.bytes(), 2 * kPicture);
        textures.SetBudget(0);
        for (int frame = 0; frame < 60; ++frame) {
            Get(textures, sprites[2]);
            textures.EndFrame();
        }
        EXPECT_EQ(textures.size(), 1u);  // drawn lately: kept over a budget of nothing
        EXPECT_EQ(textures.bytes(), kPicture);
        EXPECT_TRUE(Get(textures, sprites[0]).texture);  // decoded again
        EXPECT_EQ(textures.bytes(), 2 * kPicture);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

TEST(SpriteTextures, TheScaleDrawnIsThatOfThePicturesOwnPixels) {
    auto sprite = std::make_shared<Sprite>();
    sprite->pixelWidth = 200;
    sprite->pixelHeight = 100;
    struct Case {
        float width, height, degrees, scale;
    } cases[] = {
        {100, 50, 0, 0.5f},    // half on both sides
        {100, 50, 90, 0.5f},   // turned: the same lengths
        {400, 50, 0, 2},       // stretched across: the larger
        {-200, 100, 0, 1},     // mirrored
        {0, 0, 0, 1},          // nothing drawn: as it is
    };
    for (const Case& c : cases) {
        const DrawList list = Drawn(sprite, c.width, c.height, c.degrees);
        EXPECT_NEAR(SpriteTextures::DrawnScale(list, list.items[0], *sprite), c.scale, 1e-3)
            << c.width << "x" << c.height << " turned " << c.degrees;
    }
}

// The peak signal-to-noise ratio of two pictures' colours, in decibels; infinite when equal.
double Psnr(SDL_Surface* a, SDL_Surface* b) {
    double sum = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* p = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* q = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        for (int x = 0; x < a->w * 4; ++x) sum += double(p[x] - q[x]) * double(p[x] - q[x]);
    }
    const double mean = sum / (double(a->w) * a->h * 4);
    return mean == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mean);
}

// At a phone's size a picture of 1280x720 (stripes, rings, an edge) is drawn in 390x219
// pixels: held at a third of its size, what shows is what its whole file drew, within what
// filtering the file's pixels once more changes. Drawn larger, it is made again larger.
TEST(SpriteTextures, APictureDrawnSmallIsHeldSmallAndShowsTheSame) {
    test::TempFolder dir;
    const auto file = dir.path() / "big.png";
    test::WritePng(file, 1280, 720, [](int x, int y) {
        const float ring = 0.5f + 0.5f * std::sin(std::hypot(float(x - 640), float(y - 360)) / 9);
        return Color{(x / 40) % 2 ? 1.f : 0.2f, ring, y < 500 ? 0.9f : 0.1f, 1};
    });
    std::string error;
    std::shared_ptr<Sprite> sprite = DecodeSprite(file, error);
    ASSERT_TRUE(sprite) << error;
    const std::shared_ptr<Sprite> whole = DecodeSprite(file, error);  // another, at its file's size
    SDL_Surface* targets[2];
    SDL_Renderer* renderers[2];
    for (int i = 0; i < 2; ++i) {
        targets[i] = SDL_CreateRGBSurfaceWithFormat(0, 390, 844, 32, SDL_PIXELFORMAT_ARGB8888);
        renderers[i] = SDL_CreateSoftwareRenderer(targets[i]);
        ASSERT_TRUE(renderers[i]);
    }
    {
        SpriteTextures small(renderers[0]), full(renderers[1]);
        const SDL_FRect to{0, 300, 390, 219.375f};
        const DrawList list = Drawn(sprite, to.w, to.h, 0, to.x, to.y);
        SDL_Texture* shown = small.Get(list, list.items[0]).texture;
        ASSERT_TRUE(shown);
        EXPECT_EQ(small.bytes(), size_t(480 * 270 * 4));  // three eighths: the least over 390/1280
        SDL_Texture* fromFile = Get(full, whole, 1280).texture;
        ASSERT_TRUE(fromFile);
        SDL_RenderCopyF(renderers[0], shown, nullptr, &to);
        SDL_RenderCopyF(renderers[1], fromFile, nullptr, &to);
        SDL_RenderPresent(renderers[0]);
        SDL_RenderPresent(renderers[1]);
        EXPECT_GT(Psnr(targets[0], targets[1]), 30);
        // Now drawn at two thirds of its size: the texture grows to what that needs.
        const DrawList larger = Drawn(sprite, 853, 480);
        EXPECT_TRUE(small.Get(larger, larger.items[0]).texture);
        EXPECT_EQ(small.bytes(), size_t(960 * 540 * 4));  // twice as large across as before
        EXPECT_EQ(small.size(), 1u);
    }
    for (int i = 0; i < 2; ++i) {
        SDL_DestroyRenderer(renderers[i]);
        SDL_FreeSurface(targets[i]);
    }
}

}  // namespace
}  // namespace ts
