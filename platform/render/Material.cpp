/*
 * Keeps a material's own float values in a short list searched in order, falling back to the
 * shader's defaults for names not set.
 */
#include "render/Material.h"

namespace ts {
namespace {
const std::initializer_list<std::string_view> kExtensions = {".material.json"};
}

std::initializer_list<std::string_view> Material::Extensions() { return kExtensions; }

float Material::GetFloat(std::string_view name) const {
    for (const auto& [n, v] : floats_)
        if (n == name) return v;
    const ShaderProperty* p = shader_->FindProperty(name);
    return p ? p->defaultValue : 0.f;
}

void Material::SetFloat(std::string_view name, float value) {
    // Overwriting in place keeps each name in the list once.
    for (auto& [n, v] : floats_)
        if (n == name) {
            v = value;
            return;
        }
    floats_.emplace_back(std::string(name), value);
}

}  // namespace ts
