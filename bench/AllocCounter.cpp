/*
 * Replaces the C allocation functions for the whole program, counts each call and forwards it to
 * glibc. Allocating functions pass through Count, which raises a process-wide and a per-thread
 * total and, while a trace is on, prints the call stack. Frees are not counted, so the totals
 * never go down by freeing.
 */
#include "AllocCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

// glibc's own allocator, under the names it keeps for programs that wrap it.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<size_t> g_allocations{0};
thread_local size_t t_allocations = 0;
thread_local size_t t_traceLeft = 0;
thread_local bool t_tracing = false;

void Count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
    // Allocations made by the tracing itself are counted but not traced, which would otherwise
    // recurse.
    if (t_traceLeft == 0 || t_tracing) return;
    t_tracing = true;  // backtrace itself may allocate
    --t_traceLeft;
    void* frames[24];
    const int n = backtrace(frames, 24);
    const char line[] = "-- allocation:\n";
    (void)!write(2, line, sizeof line - 1);
    // Writes straight to the descriptor without calling malloc; the first frame, Count itself, is
    // skipped.
    backtrace_symbols_fd(frames + 1, n - 1, 2);
    t_tracing = false;
}

}  // namespace

namespace ts::bench {
size_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }
size_t AllocationsOfThisThread() { return t_allocations; }
void TraceAllocations(size_t limit) {
    void* warm[2];
    backtrace(warm, 2);  // loads what backtrace needs now, not inside an allocation
    t_traceLeft = limit;
}
}  // namespace ts::bench

extern "C" {
void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) {
    Count();
    return __libc_memalign(align, n);
}
// Counted once, inside memalign.
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
    void* p = memalign(align, n);
    // Failure is reported by return value, leaving `out` untouched.
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void* p) { __libc_free(p); }
}
