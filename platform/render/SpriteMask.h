#pragma once
#include <memory>

#include "core/Component.h"
#include "render/DrawSource.h"
#include "render/Sprite.h"

namespace ts {

// An area where sprites with VisibleInsideMask show and sprites with VisibleOutsideMask do not:
// its sprite's rectangle at its object (the picture's transparency plays no part). It draws
// nothing itself and acts on every masked sprite on the stage.
class SpriteMask : public Component, public DrawSource {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::shared_ptr<Sprite> sprite;

    void Submit(DrawContext& ctx) override;
};

}  // namespace ts
