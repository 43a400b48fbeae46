#pragma once
#include <memory>

#include "render/DrawList.h"
#include "render/RenderOut.h"

namespace ts {

class Stage;

// Builds the draw list every frame in FramePhase::present, from every DrawSource on the stage
// seen through the main camera, and hands it to the backend's RenderOut.
class Rendering {
public:
    Rendering(Stage& stage, std::unique_ptr<RenderOut> out) : stage_(stage), out_(std::move(out)) {}

    // Installs rendering on the stage with the backend's output, and the material loader.
    static Rendering& Install(Stage& stage, std::unique_ptr<RenderOut> out);
    static Rendering* Of(const Stage& stage);

    RenderOut& out() const { return *out_; }
    void Present();

    // Wall-clock seconds the last frame spent building its draw list, and in the backend
    // drawing and showing it.
    struct Cost {
        double drawList = 0, present = 0;
    };
    const Cost& lastCost() const { return cost_; }

private:
    Cost cost_;
    Stage& stage_;
    std::unique_ptr<RenderOut> out_;
    DrawList list_;
};

}  // namespace ts
