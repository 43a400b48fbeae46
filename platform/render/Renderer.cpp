/*
 * Describes the fields renderers share and picks the material in use. The private copy is made on
 * the first call to material(), and from then on it wins over sharedMaterial, even if that is
 * replaced later.
 */
#include "render/Renderer.h"

#include "content/AssetField.h"
#include "reflect/TypeBuilder.h"

namespace ts {

const TypeInfo& Renderer::StaticType() {
    static const TypeInfo t = TypeBuilder<Renderer>("Renderer")
                                  .Field("sortingLayerName", &Renderer::sortingLayerName)
                                  .Field("sortingOrder", &Renderer::sortingOrder)
                                  .Field("material", &Renderer::sharedMaterial)
                                  .Build();
    return t;
}
const TypeInfo& Renderer::type() const { return StaticType(); }

Material& Renderer::material() {
    if (!instance_) {
        instance_ = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        // A copy of "Glow" is named "Glow (Instance)"; the shared material keeps its name.
        instance_->name += " (Instance)";
    }
    return *instance_;
}

const Material& Renderer::activeMaterial() const {
    static const Material fallback;
    if (instance_) return *instance_;
    return sharedMaterial ? *sharedMaterial : fallback;
}

}  // namespace ts
