#pragma once
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/Asset.h"
#include "render/Shader.h"

namespace ts {

// A shader and its named float parameters. Shared by every renderer that names it; a renderer
// that writes to its material gets its own copy first (Renderer::material()).
//
// In a stage folder a material is a small JSON file, "Materials/Glow" being
// Materials/Glow.material.json:  {"shader": "Sprites/Default", "floats": {"_Name": 1.5}}
class Material : public Asset {
public:
    static constexpr std::string_view kKind = "material";
    static std::initializer_list<std::string_view> Extensions();

    explicit Material(const Shader& shader = Shader::UnlitAlphaBlended()) : shader_(&shader) {}

    const Shader& shader() const { return *shader_; }

    // The value set on this material, else the shader's default; 0 for a name never set that
    // the shader does not read.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    bool HasProperty(std::string_view name) const { return shader_->FindProperty(name) != nullptr; }

private:
    const Shader* shader_;
    std::vector<std::pair<std::string, float>> floats_;
};

// Reads a .material.json file; on failure returns null and says why in `error`.
std::shared_ptr<Material> DecodeMaterialFile(const std::filesystem::path& file, std::string& error);

}  // namespace ts
