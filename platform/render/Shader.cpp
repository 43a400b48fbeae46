/*
 * Holds the two built-in shaders as single shared objects and finds them by name. Each is a
 * function-local static built on first use, so other files can ask for one during their own static
 * initialisation.
 */
#include "render/Shader.h"

#include <array>
#include <utility>

namespace ts {
namespace {

const Shader& Unlit() {
    static const Shader s{"Toystage/Unlit Alpha Blended", ShaderKind::unlitAlphaBlended, {}};
    return s;
}

const Shader& Fade() {
    static const Shader s{"Toystage/Directional Alpha Fade",
                          ShaderKind::directionalAlphaFade,
                          {{std::string(kFadeAmount), 0}, {std::string(kFadeInvert), 0}}};
    return s;
}

}  // namespace

const Shader& Shader::UnlitAlphaBlended() { return Unlit(); }

const Shader* Shader::Find(std::string_view name) {
    // Aliases store the same address, so "UI/Default" and "Sprites/Default" return equal pointers.
    // Names must match exactly, including case.
    static const std::array<std::pair<std::string_view, const Shader*>, 5> names{{
        {"Toystage/Unlit Alpha Blended", &Unlit()},
        {"Sprites/Default", &Unlit()},
        {"Legacy Shaders/Particles/Alpha Blended", &Unlit()},
        {"UI/Default", &Unlit()},
        {"Toystage/Directional Alpha Fade", &Fade()},
    }};
    for (const auto& [n, s] : names)
        if (n == name) return s;
    return nullptr;
}

// The result points into the properties vector, or is null for an undeclared name.
const ShaderProperty* Shader::FindProperty(std::string_view property) const {
    for (const ShaderProperty& p : properties)
        if (p.name == property) return &p;
    return nullptr;
}

}  // namespace ts
