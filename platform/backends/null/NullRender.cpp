#include "backends/null/NullRender.h"

#include "backends/null/ImageHeader.h"
#include "content/Resources.h"
#include "core/Stage.h"
#include "render/Rendering.h"
#include "render/Screen.h"

namespace ts {

void NullRenderOut::Present(const DrawList& list) {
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
        if (!ReadImageSize(file, size, error)) return std::shared_ptr<Sprite>();
        auto s = std::make_shared<Sprite>();
        s->pixelWidth = size.width;
        s->pixelHeight = size.height;
        return s;
    });
    Rendering::Install(stage, std::make_unique<NullRenderOut>());
}

}  // namespace ts
