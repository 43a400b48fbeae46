#pragma once
#include <cstddef>

namespace ts {

// Pictures and short sounds decoded by the browser's own decoders, off the page's thread, as
// their files arrive in the order the stage's road uses them (app/web/stage-files.js), so that a
// picture's first draw or a sound's first play finds it decoded instead of decoding it in that
// frame. At most `budget` bytes wait to be taken; one not ready when it is needed is decoded
// here, as without this.
void DecodeInBrowser(size_t budget);

}  // namespace ts
