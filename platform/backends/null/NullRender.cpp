/*
 * Copies each presented draw list in place of drawing it: last_ holds the latest frame, while the
 * counters add up over all frames. Sprites get only their pixel size, read from the image file.
 */
#include "backends/null/NullRender.h"

#include <bit>

#include "backends/null/ImageHeader.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "render/Rendering.h"
#include "render/Screen.h"

namespace ts {

namespace {
// Room at a power of two: a frame a little busier than every one before seldom allocates.
template <class T>
void MakeRoom(std::vector<T>& to, const std::vector<T>& from) {
    // For 9 elements bit_ceil gives 16, so later frames of up to 16 need no new memory.
    if (to.capacity() < from.size()) to.reserve(std::bit_ceil(from.size()));
}
}  // namespace

void NullRenderOut::Present(const DrawList& list) {
    MakeRoom(last_.items, list.items);
    MakeRoom(last_.masks, list.masks);
    MakeRoom(last_.vertices, list.vertices);
    MakeRoom(last_.indices, list.indices);
    MakeRoom(last_.runs, list.runs);
    last_ = list;
    ++framesPresented;
    itemsPresented += list.items.size();
}

NullRenderOut* NullRenderOut::Of(const Stage& stage) {
    Rendering* r = Rendering::Of(stage);
    return r ? dynamic_cast<NullRenderOut*>(&r->out()) : nullptr;
}

void InstallNullRender(Stage& stage) {
    Screen::Of(stage);
    Resources::Install(stage).SetDecoder<Sprite>([](const std::filesystem::path& file, std::string& error) {
        ImageSize size;
        // An explicit empty pointer, not nullptr, because both returns of the lambda must deduce
        // the same type.
        if (!ReadImageSize(file, size, error)) return std::shared_ptr<Sprite>();
        auto s = std::make_shared<Sprite>();
        s->pixelWidth = size.width;
        s->pixelHeight = size.height;
        return s;
    });
    Rendering::Install(stage, std::make_unique<NullRenderOut>());
}

}  // namespace ts
