#include "backends/sdl/KeptBlocks.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace ts {
namespace {

constexpr size_t kLarge = size_t(256) << 10;  // a 256x256 picture; below, faults cost little
constexpr size_t kLargest = size_t(16) << 20;
constexpr int kKept = 32;  // a stage's pictures come in many sizes: the bytes are the bound

struct Kept {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
    std::thread::id frameThread;
    std::atomic<bool> forTextures = false;
    std::atomic<size_t> most = size_t(32) << 20;
    std::mutex mutex;
    void* blocks[kKept] = {};
    size_t sizes[kKept] = {};
    int count = 0;
    size_t bytes = 0;
};

Kept& State() {
    static Kept kept;
    return kept;
}

// Keeps the rest in the order they were kept.
void Remove(Kept& k, int i) {
    k.bytes -= k.sizes[i];
    --k.count;
    std::memmove(k.blocks + i, k.blocks + i + 1, sizeof k.blocks[0] * size_t(k.count - i));
    std::memmove(k.sizes + i, k.sizes + i + 1, sizeof k.sizes[0] * size_t(k.count - i));
}

bool Fits(size_t block, size_t size) { return block >= size && block - size <= size / 8; }

// Under the lock: the newest kept block of at least `size` and less than an eighth more (the
// likeliest still in the cache), or -1.
int Find(const Kept& k, size_t size) {
    for (int i = k.count - 1; i >= 0; --i)
        if (Fits(k.sizes[i], size)) return i;
    return -1;
}

void* Take(size_t size) {
    Kept& k = State();
    if (size < kLarge || size > kLargest || std::this_thread::get_id() != k.frameThread) return nullptr;
    std::lock_guard lock(k.mutex);
    const int i = Find(k, size);
    if (i < 0) return nullptr;
    void* block = k.blocks[i];
    Remove(k, i);
    return block;
}

// Under the lock.
void Add(Kept& k, void* block, size_t size) {
    k.blocks[k.count] = block;
    k.sizes[k.count] = size;
    ++k.count;
    k.bytes += size;
}

bool Room(const Kept& k, size_t size) { return k.count < kKept && k.bytes + size <= k.most; }

void* KeptMalloc(size_t size) {
    if (void* block = Take(size)) return block;
    return State().malloc(size);
}

void* KeptCalloc(size_t count, size_t size) {
    size_t bytes = 0;
    if (!__builtin_mul_overflow(count, size, &bytes))
        if (void* block = Take(bytes)) return std::memset(block, 0, bytes);
    return State().calloc(count, size);
}

void* KeptRealloc(void* block, size_t size) { return State().realloc(block, size); }

void KeptFree(void* block) {
    if (!block) return;
    Kept& k = State();
    const size_t size = malloc_usable_size(block);
    if (k.forTextures && size >= kLarge && size <= std::min(kLargest, k.most.load()) &&
        std::this_thread::get_id() == k.frameThread) {
        std::lock_guard lock(k.mutex);
        // The oldest go first: the newest sizes are the likeliest to come again.
        while (!Room(k, size)) {
            k.free(k.blocks[0]);
            Remove(k, 0);
        }
        Add(k, block, size);
        return;
    }
    k.free(block);
}

}  // namespace

void KeepLargeSdlBlocks() {
    static const bool installed = [] {
        Kept& k = State();
        SDL_GetMemoryFunctions(&k.malloc, &k.calloc, &k.realloc, &k.free);
        k.frameThread = std::this_thread::get_id();
        return SDL_SetMemoryFunctions(KeptMalloc, KeptCalloc, KeptRealloc, KeptFree) == 0;
    }();
    (void)installed;
}

void TexturesInSdlMemory(bool yes) {
    State().forTextures = yes;
#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
    // Large blocks mapped apart, so that a texture or a decoded picture let go gives its memory
    // back at once (those kept here are kept within their budget): glibc would otherwise raise
    // the size it maps at to the largest block freed, and keep every later one in its heap.
    if (yes) mallopt(M_MMAP_THRESHOLD, int(kLarge));
#endif
}

void KeepAtMost(size_t bytes) { State().most = bytes; }

void PutByBlockFor(const SDL_Surface* pixels) {
    Kept& k = State();
    if (!k.forTextures || !k.malloc || std::this_thread::get_id() == k.frameThread) return;
    // What the software renderer asks SDL_malloc for, for a texture of that size: 32-bit
    // pixels in rows of 4-byte steps, SIMD-aligned as SDL aligns them.
    const size_t pixelBytes = size_t(pixels->w) * 4 * size_t(pixels->h);
    const size_t alignment = SDL_SIMDGetAlignment();
    const size_t size = pixelBytes + alignment + (alignment - pixelBytes % alignment) % alignment + sizeof(void*);
    if (size < kLarge || size > kLargest) return;
    {
        std::lock_guard lock(k.mutex);
        if (Find(k, size) >= 0 || !Room(k, size)) return;
    }
    void* block = k.malloc(size);
    if (!block) return;
    std::memset(block, 0, size);  // the page faults, here
    std::lock_guard lock(k.mutex);
    const size_t usable = malloc_usable_size(block);
    if (Find(k, size) < 0 && Room(k, usable)) return Add(k, block, usable);
    k.free(block);
}

int KeptSdlBlocks() {
    Kept& k = State();
    std::lock_guard lock(k.mutex);
    return k.count;
}

}  // namespace ts
