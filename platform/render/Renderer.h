#pragma once
#include <memory>
#include <string>

#include "core/Component.h"
#include "render/DrawSource.h"
#include "render/Material.h"

namespace ts {

// What sprite and line renderers share: where they sort and the material they draw with.
class Renderer : public Component, public DrawSource {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    std::shared_ptr<Material> sharedMaterial;  // the stage file's "material"; null: unlit alpha blended

    // This renderer's own material, copied from the shared one on first use, so that writing
    // a parameter changes this renderer alone.
    Material& material();
    // What it draws with now: its own copy if it has one, else the shared material, else the default.
    const Material& activeMaterial() const;

private:
    std::shared_ptr<Material> instance_;
};

}  // namespace ts
