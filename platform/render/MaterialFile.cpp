/*
 * Reads a material from JSON text, checking strictly before it builds. Each check that fails
 * writes its reason to `error`, mostly led by the path of the bad value, and returns null, so a
 * caller never gets a half-filled material.
 */
#include <nlohmann/json.hpp>

#include "content/FileCheck.h"
#include "reflect/FieldTraits.h"
#include "reflect/JsonText.h"
#include "render/Material.h"

namespace ts {

std::shared_ptr<Material> DecodeMaterialFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (error = ReadWholeFile(file, text); !error.empty()) return nullptr;
    nlohmann::json j;
    if (!ParseJson(text, j, error)) return nullptr;
    if (!j.is_object()) {
        error = "expected a JSON object {\"shader\": name, \"floats\": {...}}";
        return nullptr;
    }
    // Unknown keys are refused, so a misspelt "float" is reported instead of silently leaving the
    // defaults.
    for (auto& [key, val] : j.items())
        if (key != "shader" && key != "floats") {
            error = PointerStep(key) + ": unknown material key";
            return nullptr;
        }
    if (!j.contains("shader") || !j["shader"].is_string()) {
        error = "/shader: expected a shader name";
        return nullptr;
    }
    std::string shaderName = j["shader"].get<std::string>();
    const Shader* shader = Shader::Find(shaderName);
    if (!shader) {
        error = "/shader: no shader named '" + shaderName + "'";
        return nullptr;
    }
    auto m = std::make_shared<Material>(*shader);
    if (j.contains("floats")) {
        const nlohmann::json& floats = j["floats"];
        if (!floats.is_object()) {
            error = "/floats: expected an object of numbers by name";
            return nullptr;
        }
        for (auto& [name, v] : floats.items()) {
            std::optional<float> f = FloatOf(v);
            if (!f) {
                // The range is mentioned only for a value that is a number yet gave no float; a
                // string gets the plain message.
                error = "/floats" + PointerStep(name) + ": expected a number" +
                        (v.is_number() ? " within a float's range" : "");
                return nullptr;
            }
            m->SetFloat(name, *f);
        }
    }
    std::string filename = file.filename().string();
    constexpr std::string_view kSuffix = ".material.json";
    // "Glow.material.json" gives the name "Glow". A file called just ".material.json" would give
    // an empty name, so it leaves the name unset.
    if (filename.size() > kSuffix.size() && filename.ends_with(kSuffix))
        m->name = filename.substr(0, filename.size() - kSuffix.size());
    return m;
}

}  // namespace ts
