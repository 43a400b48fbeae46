// Typefaces from fontconfig: Latin text in the first face, Chinese in a face that has it.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "backends/sdl/Fonts.h"

namespace ts {
namespace {

TEST(Fonts, ChineseTextFindsAFaceThatDrawsIt) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        Fonts fonts;
        ASSERT_TRUE(fonts.ok());
        EXPECT_EQ(fonts.FaceFor(U'A', 20, false, false), Fonts::kPrimary);
        for (char32_t c : {U'变', U'身', U'，'}) {
            const int face = fonts.FaceFor(c, 20, false, false);
            TTF_Font* font = fonts.Get(face, 20, false, false);
            ASSERT_TRUE(font);
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, Uint32(c)))
                << "U+" << std::hex << uint32_t(c) << " in " << fonts.FileOf(face);
        }
        EXPECT_TRUE(fonts.Get(Fonts::kPrimary, 20, true, true));  // bold italic, real or made
    }
    TTF_Quit();
}

}  // namespace
}  // namespace ts
