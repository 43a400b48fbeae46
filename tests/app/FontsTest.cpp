// Typefaces from fontconfig: Latin text in the first face, Chinese in a face that has it.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <memory>
#include <vector>

#include "backends/sdl/DecodeAhead.h"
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

// Returns once the thread of `ahead` is past what was posted before.
void Drain(DecodeAhead& ahead) {
    std::latch done(1);
    ahead.Post([&] { done.count_down(); });
    done.wait();
}

// What a font draws and measures: the pixels of a sample in it, its height and line skip.
std::vector<uint8_t> Print(TTF_Font* font, const char* utf8) {
    std::vector<uint8_t> bytes;
    if (!font) return bytes;
    for (int metric : {TTF_FontHeight(font), TTF_FontLineSkip(font), TTF_FontAscent(font)})
        bytes.push_back(uint8_t(metric));
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, utf8, SDL_Color{255, 255, 255, 255});
    if (!s) return bytes;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        bytes.insert(bytes.end(), row, row + size_t(s->w) * 4);
    }
    SDL_FreeSurface(s);
    return bytes;
}

// A size first drawn after the faces were opened ahead takes a face opened on the thread, which
// then opens another for the next size; it draws as a face opened at that size does. The
// fallback face is opened ahead only once it has been used. A spare whose opening a reload
// dropped is asked for again.
TEST(Fonts, SizesDrawnAfterTheFacesWereOpenedAheadOpenNothingAndDrawTheSame) {
    ASSERT_EQ(TTF_Init(), 0);
    {
        auto ahead = std::make_shared<DecodeAhead>(1, 1 << 20);
        Fonts fonts, plain;
        ASSERT_TRUE(fonts.ok());
        fonts.OpenAhead(ahead);
        Drain(*ahead);
        struct Case {
            int face, pixels;
            bool bold, italic;
            const char* text;
            int opens;  // in the frame
        };
        for (const Case& c : {Case{Fonts::kPrimary, 17, false, false, "Insert the card", 0},
                              Case{Fonts::kPrimary, 40, false, false, "Ag", 0},  // the spare opened again
                              Case{Fonts::kPrimary, 23, true, true, "Bold italic", 0},
                              Case{Fonts::kFallback, 31, false, false, "\xe5\x8f\x98\xe8\xba\xab", 1},
                              Case{Fonts::kFallback, 45, false, false, "\xe5\x8f\x98", 0}}) {
            const int opened = fonts.openedHere();
            TTF_Font* font = fonts.Get(c.face, c.pixels, c.bold, c.italic);
            EXPECT_EQ(fonts.openedHere(), opened + c.opens) << c.text;
            EXPECT_EQ(Print(font, c.text), Print(plain.Get(c.face, c.pixels, c.bold, c.italic), c.text)) << c.text;
            Drain(*ahead);
        }
        // Queued, then dropped by a reload: the next size opens in the frame and asks again.
        // The thread held at a task of its own first: a spare is asked for ahead of what is queued.
        std::latch held(1), hold(1);
        ahead->Post([&] { held.count_down(), hold.wait(); });
        held.wait();
        EXPECT_TRUE(fonts.Get(Fonts::kPrimary, 50, false, false));
        ahead->Forget();
        hold.count_down();
        Drain(*ahead);
        const int opened = fonts.openedHere();
        EXPECT_TRUE(fonts.Get(Fonts::kPrimary, 60, false, false));
        EXPECT_EQ(fonts.openedHere(), opened + 1);
        Drain(*ahead);
        EXPECT_TRUE(fonts.Get(Fonts::kPrimary, 70, false, false));
        EXPECT_EQ(fonts.openedHere(), opened + 1);
    }
    TTF_Quit();
}

}  // namespace
}  // namespace ts
