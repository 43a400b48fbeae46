#pragma once
#include "render/DrawList.h"
#include "render/RenderOut.h"

namespace ts {

class Stage;

// Draws nothing and keeps what it was given: the last frame's draw list, and counts.
class NullRenderOut : public RenderOut {
public:
    void Present(const DrawList& list) override;

    const DrawList& last() const { return last_; }
    int framesPresented = 0;
    size_t itemsPresented = 0;  // over every frame

    static NullRenderOut* Of(const Stage& stage);

private:
    DrawList last_;
};

// The screen (the default size until a test sets another), the sprite loader that reads
// picture sizes from file headers, and rendering into a NullRenderOut.
void InstallNullRender(Stage& stage);

}  // namespace ts
