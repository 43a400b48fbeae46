#pragma once
#include <cstddef>

struct SDL_Surface;

namespace ts {

// With a graphics driver, the frame thread's heap keeps room warm, its pages touched on a thread
// of its own, for the textures the frame makes next: a 1280x720 texture in fresh memory costs its
// frame a page fault every 4 KiB, about 2 ms here, and OpenGL's driver (Mesa) takes it from
// libc, out of reach of SDL's memory functions. From the first call, on the frame thread: blocks
// up to 17 MiB come from the heap, not from a fresh mapping each, and each heap keeps twice the
// most room free at its end (32 MiB at most, glibc's own most), so that what was made warm stays
// warm and a texture let go leaves its memory for the next. The most room follows the screen (the
// backend's budget), 16 MiB at most. With glibc only; elsewhere, or where a sanitizer's allocator
// refuses the settings, all of this does nothing.
inline constexpr size_t kMostRoom = size_t(16) << 20;
void WarmFrameHeap(size_t mostRoom = kMostRoom);

// Any thread, a picture decoded: the room grows to what two textures of its size take, at most
// the most room; pictures below 256x256 change nothing.
void WarmRoomFor(const SDL_Surface* pixels);

// Frame thread, at a frame's end: when the room may have been used (this frame made or let go
// one of SDL's large blocks, the heap's end moved, or the room grew), takes it from the heap and
// hands it to the warming thread, which touches its pages and gives it back. Otherwise nothing:
// a steady frame takes nothing from the heap.
void WarmAtFrameEnd();

// For tests: the room (bytes), the hand-overs since the start, and waiting until the warming
// thread gave back what it had.
size_t WarmRoom();
int WarmHandovers();
void AwaitWarmed();

}  // namespace ts
