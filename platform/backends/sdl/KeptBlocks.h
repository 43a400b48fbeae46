#pragma once

#include <cstddef>

struct SDL_Surface;

namespace ts {

// From the first call on, SDL's large blocks are kept when the thread that made the call (the
// frame thread) frees them (a few, a bounded amount), and handed back for its next allocation
// of about that size. Fresh memory costs it a page fault every 4 KiB, about 2.5 ms for the
// texture of a 1280x720 picture; this way a picture's texture takes the memory the previous
// picture's decoded pixels had. Other threads, and small blocks, allocate as before.
void KeepLargeSdlBlocks();

// Frame thread, once its renderer is known: whether textures live in SDL's own memory (the
// software renderer's do), the only case where blocks are kept or put by, and where blocks from
// 256 KiB on are mapped apart, their memory given back when freed. A graphics driver's textures
// take libc's memory, which FrameHeap keeps warm instead.
void TexturesInSdlMemory(bool yes);

// The bytes the blocks kept and put by take at most (32 MiB unless told): a block larger than
// that is let go as before.
void KeepAtMost(size_t bytes);

// A decoding thread, with a picture decoded: puts by a block for its texture, its pages
// touched on this thread, unless one of that size is kept already or there is no room, so that
// the first texture of each size takes no fresh memory either. Nothing on the frame thread.
void PutByBlockFor(const SDL_Surface* pixels);

// The blocks kept now, for tests.
int KeptSdlBlocks();

}  // namespace ts
