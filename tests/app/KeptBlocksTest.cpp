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
    TexturesInSdlMemory(true);
    KeepAtMost(size_t(32) << 20);  // whatever a backend of an earlier test set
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

// Kept within the screen's budget: a block larger than it goes back at once, and the ones kept
// before it stay.
TEST(KeptBlocks, ABlockLargerThanTheBudgetIsLetGo) {
    KeepLargeSdlBlocks();
    TexturesInSdlMemory(true);
    KeepAtMost(size_t(2) << 20);
    void* small = SDL_malloc(size_t(1) << 20);
    SDL_free(small);
    EXPECT_EQ(KeptSdlBlocks(), 1);
    SDL_free(SDL_malloc(size_t(3) << 20));
    EXPECT_EQ(KeptSdlBlocks(), 1);
    void* again = SDL_malloc(size_t(1) << 20);
    EXPECT_EQ(again, small);
    SDL_free(again);
}

TEST(KeptBlocks, OnlyTheFrameThreadAndOnlyANearSizeTakeOne) {
    KeepLargeSdlBlocks();
    TexturesInSdlMemory(true);
    KeepAtMost(size_t(32) << 20);  // whatever a backend of an earlier test set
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

// A decoding thread puts a block by for the texture of the picture it decoded, one for each
// size, so that even the first texture of a size takes no fresh memory; for a graphics card,
// whose textures are not SDL's memory, it puts none by and the frame thread keeps none.
TEST(KeptBlocks, ADecodingThreadPutsByOneBlockForEachSizeOfTexture) {
    KeepLargeSdlBlocks();
    TexturesInSdlMemory(true);
    KeepAtMost(size_t(32) << 20);  // whatever a backend of an earlier test set
    const int before = KeptSdlBlocks();
    std::thread([] {
        SDL_Surface* a = SDL_CreateRGBSurfaceWithFormat(0, 600, 500, 24, SDL_PIXELFORMAT_RGB24);  // 4 bytes a texel
        SDL_Surface* b = SDL_CreateRGBSurfaceWithFormat(0, 600, 500, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ABGR8888);
        PutByBlockFor(a);
        PutByBlockFor(b);
        PutByBlockFor(small);
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
        SDL_FreeSurface(small);
    }).join();
    EXPECT_EQ(KeptSdlBlocks(), before + 1);
    SDL_Surface* texture = SDL_CreateRGBSurfaceWithFormat(0, 600, 500, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(KeptSdlBlocks(), before);
    PutByBlockFor(texture);  // the frame thread has no time for page faults
    EXPECT_EQ(KeptSdlBlocks(), before);
    SDL_FreeSurface(texture);

    TexturesInSdlMemory(false);
    std::thread([] {
        SDL_Surface* c = SDL_CreateRGBSurfaceWithFormat(0, 700, 500, 32, SDL_PIXELFORMAT_ABGR8888);
        PutByBlockFor(c);
        SDL_FreeSurface(c);
    }).join();
    EXPECT_EQ(KeptSdlBlocks(), before + 1);  // only the texture's own, freed on the frame thread
    SDL_free(SDL_malloc(size_t(12) << 20));  // nor one the frame thread lets go now
    EXPECT_EQ(KeptSdlBlocks(), before + 1);
}

}  // namespace
}  // namespace ts
