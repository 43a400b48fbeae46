/*
 * Counts heap allocations by standing in for the C allocation functions, or through the
 * sanitizer's hooks when that owns malloc; under Emscripten the functions are stubs that count
 * nothing. The allocating paths lead to Count, which raises the process and thread totals and, if
 * switched on for this thread, walks the stack to tell FFmpeg's allocations apart or to print
 * where one was made. The switches are thread-local, so they act on the thread that sets them.
 */
#include "measure/HeapCount.h"

#include <atomic>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOYSTAGE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TOYSTAGE_ASAN 1
#endif

#if defined(__EMSCRIPTEN__)
namespace ts {
bool HeapCounted() { return false; }
size_t HeapAllocations() { return 0; }
size_t HeapAllocationsOfThisThread() { return 0; }
void TraceHeapAllocations(size_t) {}
void CountFfmpegApart(bool) {}
size_t FfmpegAllocationsOfThisThread() { return 0; }
}  // namespace ts
#else

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(TOYSTAGE_ASAN)
// The sanitizer runtime's (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

std::atomic<size_t> g_allocations{0};
thread_local size_t t_allocations = 0;
thread_local size_t t_traceLeft = 0;
// Set while Count walks the stack. An allocation made by that walk enters Count again, is added to
// the totals and returns at once; without the flag it would recurse.
thread_local bool t_tracing = false;
thread_local bool t_ffmpegApart = false;
thread_local size_t t_ffmpeg = 0;

bool FromFfmpeg() {
    void* frames[32];
    const int n = backtrace(frames, 32);
    // Starts at 1 to skip this function's own frame. A match at any depth within the 32 frames is
    // enough, so memory that another library requests on FFmpeg's behalf counts too.
    for (int i = 1; i < n; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        if (std::strstr(info.dli_fname, "/libav") || std::strstr(info.dli_fname, "/libsw")) return true;
    }
    return false;
}

void Count() {
    // Relaxed order is enough: the number stands alone and no other data is published through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    if (t_tracing) return;
    if (t_ffmpegApart) {
        t_tracing = true;  // backtrace itself may allocate
        t_ffmpeg += FromFfmpeg();
        t_tracing = false;
    }
    if (t_traceLeft == 0) return;
    t_tracing = true;  // backtrace itself may allocate
    --t_traceLeft;
    void* frames[24];
    const int n = backtrace(frames, 24);
    const char line[] = "-- allocation:\n";
    (void)!write(2, line, sizeof line - 1);
    // Writes straight to the descriptor, because backtrace_symbols would allocate its result. The
    // first frame, Count itself, is left out.
    backtrace_symbols_fd(frames + 1, n - 1, 2);
    t_tracing = false;
}

#if defined(TOYSTAGE_ASAN)
// The sanitizer owns malloc: it tells of each allocation instead.
void OnMalloc(const volatile void*, size_t) { Count(); }
void OnFree(const volatile void*) {}
const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#endif

}  // namespace

namespace ts {
bool HeapCounted() { return true; }
size_t HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }
size_t HeapAllocationsOfThisThread() { return t_allocations; }
void TraceHeapAllocations(size_t limit) {
    void* warm[2];
    backtrace(warm, 2);  // loads what backtrace needs now, not inside an allocation
    t_traceLeft = limit;
}
void CountFfmpegApart(bool on) {
    void* warm[2];
    // Done before the switch goes on, for the same reason as in TraceHeapAllocations.
    backtrace(warm, 2);
    t_ffmpegApart = on;
}
size_t FfmpegAllocationsOfThisThread() { return t_ffmpeg; }
}  // namespace ts

#if !defined(TOYSTAGE_ASAN)
// glibc's own allocator, under the names it keeps for programs that wrap it.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
// One call counts once, even when the block is resized in place or the request fails.
void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
    Count();
    return __libc_memalign(align, n);
}
// This and posix_memalign go through memalign, which already counts; a Count here would count them
// twice.
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
// Replaced along with the others, so that blocks from the __libc_ functions go back to the
// allocator they came from.
void free(void* p) { __libc_free(p); }
}
#endif
#endif
