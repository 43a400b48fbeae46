// The frame thread's heap keeps room warm for its next textures, whoever allocates them (SDL's
// software renderer through SDL_malloc, OpenGL's driver through libc), within its bounds.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "backends/sdl/FrameHeap.h"

#if defined(__SANITIZE_ADDRESS__)
#define TS_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TS_OWN_ALLOCATOR 1
#endif
#endif

namespace ts {
namespace {

constexpr size_t kMiB = size_t(1) << 20;
constexpr size_t kTexture = size_t(1280) * 720 * 4;

#if defined(__GLIBC__) && !defined(TS_OWN_ALLOCATOR)
constexpr bool kGlibcHeap = true;
#else
constexpr bool kGlibcHeap = false;  // a sanitizer's allocator keeps memory its own way, and refuses mallopt
#endif
#define SKIP_UNLESS_GLIBC_HEAP() \
    if (!kGlibcHeap) GTEST_SKIP() << "glibc's heap is not the one in use: nothing is kept warm"

long FaultsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

SDL_Surface Sized(int w, int h) {
    SDL_Surface s{};
    s.w = w;
    s.h = h;
    return s;
}

void DecodedOnAnotherThread(int w, int h) {
    std::thread([w, h] {
        const SDL_Surface picture = Sized(w, h);
        WarmRoomFor(&picture);
    }).join();
}

void* Aligned(size_t size) {
    void* block = nullptr;
    return posix_memalign(&block, 64, size) == 0 ? block : nullptr;
}

// Two 1280x720 textures made in one frame, after a picture of that size was decoded, touch no
// fresh page: the first frame's by the room warmed, the next ones' by the memory the earlier ones
// let go, which stays in the heap.
TEST(FrameHeap, TexturesOfTheDecodedSizeTouchNoFreshPage) {
    SKIP_UNLESS_GLIBC_HEAP();
    WarmFrameHeap();
    DecodedOnAnotherThread(1280, 720);
    struct Maker {
        const char* by;
        void* (*make)(size_t);
        void (*let)(void*);
    };
    const Maker makers[] = {
        {"OpenGL's driver, aligned by libc", Aligned, std::free},
        {"SDL, a video texture's pixels", SDL_malloc, SDL_free},
        {"libc", std::malloc, std::free},
    };
    for (const Maker& maker : makers) {
        SCOPED_TRACE(maker.by);
        WarmAtFrameEnd();
        AwaitWarmed();
        const long before = FaultsOfThisThread();
        void* const a = maker.make(kTexture);
        void* const b = maker.make(kTexture);
        ASSERT_TRUE(a && b);
        std::memset(a, 1, kTexture);
        std::memset(b, 2, kTexture);
        EXPECT_LT(FaultsOfThisThread() - before, 8);  // fresh memory: 1,800
        maker.let(a);
        maker.let(b);
    }
}

TEST(FrameHeap, RoomAndFreeMemoryKeptAreBounded) {
    WarmFrameHeap();
    const size_t room = WarmRoom();
    DecodedOnAnotherThread(200, 200);  // below 256x256: its faults cost little
    EXPECT_EQ(WarmRoom(), room);
    DecodedOnAnotherThread(4096, 4096);
    EXPECT_EQ(WarmRoom(), 16 * kMiB);
    DecodedOnAnotherThread(1280, 720);  // the largest picture's size stays
    EXPECT_EQ(WarmRoom(), 16 * kMiB);

    SKIP_UNLESS_GLIBC_HEAP();
    char* const end = static_cast<char*>(sbrk(0));
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i) blocks.push_back(std::memset(std::malloc(8 * kMiB), 1, 8 * kMiB));
    EXPECT_GE(static_cast<char*>(sbrk(0)) - end, ptrdiff_t(32 * kMiB));  // from the heap, not mapped apart
    for (void* b : blocks) std::free(b);
    EXPECT_LE(static_cast<char*>(sbrk(0)) - end, ptrdiff_t(32 * kMiB));  // the rest went back
}

// The room is handed to the warming thread only after the frame made or let go a large block
// (or the heap's end moved): a steady frame takes nothing from the heap.
TEST(FrameHeap, OnlyAFrameThatTookALargeBlockWarmsAgain) {
    SKIP_UNLESS_GLIBC_HEAP();
    WarmFrameHeap();
    DecodedOnAnotherThread(1280, 720);
    WarmAtFrameEnd();
    AwaitWarmed();
    const int handed = WarmHandovers();
    WarmAtFrameEnd();
    EXPECT_EQ(WarmHandovers(), handed);

    std::thread([] { SDL_free(SDL_malloc(4 * kMiB)); }).join();  // a decoding thread's
    SDL_free(SDL_malloc(64 << 10));                              // a small one
    WarmAtFrameEnd();
    EXPECT_EQ(WarmHandovers(), handed);

    SDL_free(SDL_malloc(kTexture));  // a picture's pixels let go once its texture is made
    WarmAtFrameEnd();
    AwaitWarmed();
    EXPECT_EQ(WarmHandovers(), handed + 1);
}

}  // namespace
}  // namespace ts
