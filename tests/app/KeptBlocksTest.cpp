// SDL's large blocks are kept for the frame thread: a texture made after a picture's pixels
// were let go takes their memory, already mapped, and nothing else changes hands.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "backends/sdl/KeptBlocks.h"

namespace ts {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

SDL_Surface* Picture() { return SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888); }

TEST(KeptBlocks, APictureLetGoLendsItsMemoryToTheNextOfItsSize) {
    KeepLargeSdlBlocks();
    SDL_Surface* decoded = Picture();
    ASSERT_NE(decoded, nullptr);
    std::memset(decoded->pixels, 0xab, size_t(decoded->pitch) * kHeight);
    void* const memory = decoded->pixels;
    SDL_FreeSurface(decoded);

    SDL_Surface* texture = Picture();  // what the software renderer makes a texture of
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixels, memory);
    const auto* bytes = static_cast<const unsigned char*>(texture->pixels);
    EXPECT_EQ(bytes[0], 0);  // a new surface starts clear, whatever the block held
    EXPECT_EQ(bytes[size_t(texture->pitch) * kHeight - 1], 0);
    SDL_FreeSurface(texture);

    void* block = SDL_malloc(size_t(4) << 20);
    SDL_free(block);
    auto* zeroed = static_cast<unsigned char*>(SDL_calloc(size_t(1) << 20, 4));
    ASSERT_EQ(zeroed, block);
    EXPECT_EQ(zeroed[(size_t(4) << 20) - 1], 0);
    SDL_free(zeroed);
}

TEST(KeptBlocks, OnlyTheFrameThreadAndOnlyANearSizeTakeOne) {
    KeepLargeSdlBlocks();
    void* block = SDL_malloc(size_t(8) << 20);
    SDL_free(block);

    std::thread([block] {  // a decoding thread
        void* other = SDL_malloc(size_t(8) << 20);
        EXPECT_NE(other, block);
        SDL_free(other);
    }).join();

    void* smaller = SDL_malloc(size_t(1) << 20);  // would waste seven eighths of it
    EXPECT_NE(smaller, block);
    SDL_free(smaller);

    void* small = SDL_malloc(1000);
    EXPECT_NE(small, block);
    SDL_free(small);
    void* again = SDL_malloc(size_t(8) << 20);
    EXPECT_EQ(again, block);
    SDL_free(again);
}

}  // namespace
}  // namespace ts
