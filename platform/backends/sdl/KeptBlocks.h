#pragma once

namespace ts {

// From the first call on, SDL's large blocks are kept when it frees them (a few, a bounded
// amount) and handed back for its next allocation of about that size on the thread that made
// the call: the frame thread. Fresh memory costs it a page fault every 4 KiB, about 2.5 ms for
// the texture of a 1280x720 picture; this way a picture's texture takes the memory the
// previous picture's decoded pixels had. Other threads, and small blocks, allocate as before.
void KeepLargeSdlBlocks();

}  // namespace ts
