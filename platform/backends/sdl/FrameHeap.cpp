#include "backends/sdl/FrameHeap.h"

#include <SDL.h>

#if defined(__GLIBC__) && !defined(__EMSCRIPTEN__)
#define TS_WARM_HEAP 1
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#endif

namespace ts {

#ifdef TS_WARM_HEAP
namespace {

constexpr size_t kLarge = size_t(256) << 10;                 // a 256x256 texture; below, its faults cost little
constexpr size_t kFromHeap = kMostRoom + (size_t(1) << 20);  // a 2048x2048 texture, with the driver's padding
constexpr size_t kSlack = size_t(256) << 10;  // for what the frame takes between the textures

struct Warm {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
    bool installed = false;
    std::thread::id frameThread;
    std::atomic<size_t> room = 0;
    std::atomic<size_t> mostRoom = kMostRoom;
    // The frame thread's own.
    bool largeBlock = false;  // one of SDL's large blocks made or let go since the last hand-over
    void* heapEnd = nullptr;
    size_t warmed = 0;  // the room at the last hand-over
    // Under the mutex: what the warming thread has.
    std::mutex mutex;
    std::condition_variable changed;
    void* block = nullptr;
    size_t size = 0;
    int handovers = 0;
    bool started = false;
};

// Never ends: the warming thread may still wait on it while statics end at exit.
Warm& State() {
    static Warm* const warm = new Warm;
    return *warm;
}

void Noticed(size_t size) {
    Warm& w = State();
    if (size >= kLarge && std::this_thread::get_id() == w.frameThread) w.largeBlock = true;
}

void* WarmMalloc(size_t size) {
    Noticed(size);
    return State().malloc(size);
}

void* WarmCalloc(size_t count, size_t size) {
    size_t bytes = 0;
    Noticed(__builtin_mul_overflow(count, size, &bytes) ? 0 : bytes);
    return State().calloc(count, size);
}

void* WarmRealloc(void* block, size_t size) {
    Noticed(size);
    return State().realloc(block, size);
}

void WarmFree(void* block) {
    if (block) Noticed(malloc_usable_size(block));
    State().free(block);
}

void Warming(Warm& w) {
    std::unique_lock lock(w.mutex);
    for (;;) {
        w.changed.wait(lock, [&] { return w.block != nullptr; });
        void* const block = w.block;
        const size_t size = w.size;
        lock.unlock();
        std::memset(block, 0, size);                 // the page faults, here
        asm volatile("" : : "r"(block) : "memory");  // a store before a free is otherwise dropped
        std::free(block);                            // back to the frame thread's heap, warm
        lock.lock();
        w.block = nullptr;
        w.changed.notify_all();
    }
}

}  // namespace

void WarmFrameHeap(size_t mostRoom) {
    static const bool installed = [mostRoom] {
        Warm& w = State();
        w.frameThread = std::this_thread::get_id();
        w.mostRoom = std::min(mostRoom, kMostRoom);
        // Where a size is refused (a 32-bit heap's limits), textures map fresh memory as before.
        w.installed = mallopt(M_MMAP_THRESHOLD, int(kFromHeap)) == 1 &&
                      mallopt(M_TRIM_THRESHOLD, int(2 * w.mostRoom.load())) == 1;
        if (!w.installed) return false;
        w.heapEnd = sbrk(0);
        SDL_GetMemoryFunctions(&w.malloc, &w.calloc, &w.realloc, &w.free);
        return SDL_SetMemoryFunctions(WarmMalloc, WarmCalloc, WarmRealloc, WarmFree) == 0;
    }();
    (void)installed;
}

void WarmRoomFor(const SDL_Surface* pixels) {
    const size_t texture = size_t(pixels->w) * size_t(pixels->h) * 4;
    if (texture < kLarge) return;
    const size_t want = std::min(State().mostRoom.load(), 2 * texture + kSlack);
    std::atomic<size_t>& room = State().room;
    for (size_t now = room.load(); now < want && !room.compare_exchange_weak(now, want);) {
    }
}

void WarmAtFrameEnd() {
    Warm& w = State();
    if (!w.installed || std::this_thread::get_id() != w.frameThread) return;
    const size_t room = w.room.load();
    if (room == 0 || (!w.largeBlock && sbrk(0) == w.heapEnd && room == w.warmed)) return;
    {
        std::lock_guard lock(w.mutex);
        if (w.block) return;  // still at the last: this waits for the next frame's end
        if (!w.started) std::thread(Warming, std::ref(w)).detach();
        w.started = true;
    }
    // Out of the frame thread's heap, so that its textures take it: no page is touched here.
    void* const block = std::malloc(room);
    if (!block) return;
    {
        std::lock_guard lock(w.mutex);
        w.block = block;
        w.size = room;
        ++w.handovers;
    }
    w.changed.notify_all();
    w.largeBlock = false;
    w.warmed = room;
    w.heapEnd = sbrk(0);
}

size_t WarmRoom() { return State().room; }

int WarmHandovers() {
    Warm& w = State();
    std::lock_guard lock(w.mutex);
    return w.handovers;
}

void AwaitWarmed() {
    Warm& w = State();
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&] { return w.block == nullptr; });
}

#else

void WarmFrameHeap(size_t) {}
void WarmRoomFor(const SDL_Surface*) {}
void WarmAtFrameEnd() {}
size_t WarmRoom() { return 0; }
int WarmHandovers() { return 0; }
void AwaitWarmed() {}

#endif

}  // namespace ts
