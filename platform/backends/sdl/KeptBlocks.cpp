#include "backends/sdl/KeptBlocks.h"

#include <SDL.h>
#include <malloc.h>

#include <cstring>
#include <mutex>
#include <thread>

namespace ts {
namespace {

constexpr size_t kLarge = size_t(512) << 10;  // a 362x362 picture; below, faults cost little
constexpr size_t kLargest = size_t(16) << 20;
constexpr int kKept = 8;
constexpr size_t kKeptBytes = size_t(32) << 20;  // room for the largest, so one always fits

struct Kept {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
    std::thread::id frameThread;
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

// A kept block of at least `size` and less than an eighth more, or null.
void* Take(size_t size) {
    Kept& k = State();
    if (size < kLarge || size > kLargest || std::this_thread::get_id() != k.frameThread) return nullptr;
    std::lock_guard lock(k.mutex);
    for (int i = k.count - 1; i >= 0; --i) {  // the newest first: the likeliest in the cache
        if (k.sizes[i] < size || k.sizes[i] - size > size / 8) continue;
        void* block = k.blocks[i];
        Remove(k, i);
        return block;
    }
    return nullptr;
}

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
    if (size >= kLarge && size <= kLargest && std::this_thread::get_id() == k.frameThread) {
        std::lock_guard lock(k.mutex);
        // The oldest go first: the newest sizes are the likeliest to come again.
        while (k.count > 0 && (k.count == kKept || k.bytes + size > kKeptBytes)) {
            k.free(k.blocks[0]);
            Remove(k, 0);
        }
        k.blocks[k.count] = block;
        k.sizes[k.count] = size;
        ++k.count;
        k.bytes += size;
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

}  // namespace ts
