// Sprites' textures over their budget: those unseen for a while are let go, the longest unseen
// first, those drawn lately stay whatever they hold, and one let go draws again when asked for.
#include <SDL.h>
#include <gtest/gtest.h>

#include "MediaFiles.h"
#include "backends/sdl/FileSprite.h"
#include "backends/sdl/SpriteTextures.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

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
        for (auto& s : sprites) ASSERT_TRUE(textures.Get(s).texture);
        textures.EndFrame();
        // Only the last is drawn from now on; the first was seen last before the second.
        textures.Get(sprites[1]);
        for (int frame = 0; frame < 600; ++frame) {
            textures.Get(sprites[2]);
            textures.EndFrame();
        }
        EXPECT_EQ(textures.size(), 2u);  // the first went, which brought it within the budget
        EXPECT_EQ(textures.bytes(), 2 * kPicture);
        textures.SetBudget(0);
        for (int frame = 0; frame < 60; ++frame) {
            textures.Get(sprites[2]);
            textures.EndFrame();
        }
        EXPECT_EQ(textures.size(), 1u);  // drawn lately: kept over a budget of nothing
        EXPECT_EQ(textures.bytes(), kPicture);
        EXPECT_TRUE(textures.Get(sprites[0]).texture);  // decoded again
        EXPECT_EQ(textures.bytes(), 2 * kPicture);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace
}  // namespace ts
