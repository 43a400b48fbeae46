#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace ts {

// How a material's pictures are drawn. Every shader is built in; backends draw each kind the
// same way (the core turns effects into plain coloured geometry).
enum class ShaderKind {
    unlitAlphaBlended,     // texture × vertex colour, alpha blended, no lighting
    directionalAlphaFade,  // the same, with alpha fading out along the picture's x axis
};

struct ShaderProperty {
    std::string name;
    float defaultValue = 0;
};

class Shader {
public:
    std::string name;
    ShaderKind kind = ShaderKind::unlitAlphaBlended;
    std::vector<ShaderProperty> properties;  // the float parameters it reads

    // By name; "Sprites/Default" and "Legacy Shaders/Particles/Alpha Blended" are the unlit
    // alpha-blended shader. Null for a name no shader has.
    static const Shader* Find(std::string_view name);
    static const Shader& UnlitAlphaBlended();
    const ShaderProperty* FindProperty(std::string_view property) const;
};

// Parameters of the directional alpha fade (ShaderKind::directionalAlphaFade).
inline constexpr std::string_view kFadeAmount = "_DirectionalAlphaFadeFade";
inline constexpr std::string_view kFadeInvert = "_DirectionalAlphaFadeInvert";

}  // namespace ts
