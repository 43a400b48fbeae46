/*
 * Connects the stage to a backend: Install registers the service, the material decoder and the
 * callbacks, and Present then runs in each present phase. A frame's list is emptied, filled by the
 * active sources, masked, clipped, sorted and only then handed to the backend, which expects
 * bounded items in final order.
 */
#include "render/Rendering.h"

#include <chrono>

#include "content/Resources.h"
#include "core/Stage.h"
#include "render/Camera.h"
#include "render/DrawSource.h"
#include "render/Material.h"
#include "render/SceneWalk.h"
#include "render/Screen.h"
#include "render/ScreenClip.h"
#include "render/SpriteMasking.h"
#include "runtime/Guard.h"

namespace ts {

Rendering& Rendering::Install(Stage& stage, std::unique_ptr<RenderOut> out) {
    Rendering& r = stage.SetService(std::make_unique<Rendering>(stage, std::move(out)));
    Resources::Install(stage).SetDecoder<Material>(DecodeMaterialFile);
    stage.OnPhase(FramePhase::present, [&r] { r.Present(); });
    stage.OnUnload([&r] {
        r.list_.Clear();  // its items hold the scene's pictures
        r.out_->SceneUnloaded();
    });
    return r;
}

Rendering* Rendering::Of(const Stage& stage) { return stage.service<Rendering>(); }

void Rendering::Present() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Camera* camera = Camera::MainOf(stage_);
    list_.Clear();
    list_.screen = Screen::SizeOf(stage_);
    // Without a camera the frame is still presented, on black, so overlay items can show.
    list_.clearColor = camera ? camera->backgroundColor : Color::black();
    DrawContext ctx(list_, camera);
    ForEachActive<DrawSource>(stage_, [&](DrawSource& source) {
        // A cross-cast from the interface to the component behind it; it holds because
        // ForEachActive finds sources among components.
        auto& c = dynamic_cast<Component&>(source);
        Guarded(&c, c.type().name, "Submit", [&] { source.Submit(ctx); });
    });
    ApplySpriteMasks(list_);
    ClipToScreen(list_);
    list_.Sort();
    const Clock::time_point built = Clock::now();
    out_->Present(list_);
    cost_.drawList = std::chrono::duration<double>(built - start).count();
    cost_.present = std::chrono::duration<double>(Clock::now() - built).count();
}

}  // namespace ts
