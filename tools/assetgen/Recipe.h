#pragma once
// One asset's recipe: its resource path and the parameters its painter or synthesiser reads.
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Raster.h"

namespace assetgen {

// A recipe the generator cannot follow; the message names the file and the JSON place.
struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Palette = std::map<std::string, Rgba>;
using SharedPalette = std::shared_ptr<const Palette>;

class Recipe {
public:
    Recipe(std::string file, std::string pointer, nlohmann::json params, SharedPalette palette);

    const std::string& path() const { return path_; }  // the resource path, without extension
    const std::string& kind() const { return kind_; }
    const nlohmann::json& params() const { return params_; }
    // Stable per resource path: seeds the random choices that make each asset its own.
    uint64_t seed() const { return seed_; }

    bool Has(const char* key) const { return params_.contains(key); }
    float Number(const char* key, float fallback) const;
    int Integer(const char* key, int fallback) const;
    std::string Text(const char* key, const std::string& fallback) const;
    // "#rrggbb", "#rrggbbaa" or a name of the palette.
    Rgba Colour(const char* key, Rgba fallback) const;
    std::vector<Rgba> Colours(const char* key, std::vector<Rgba> fallback) const;
    std::vector<float> Numbers(const char* key, std::vector<float> fallback) const;
    // A nested recipe (a sound's layer), same file and path.
    Recipe Part(const char* key, size_t index) const;
    // The same asset made from other parameters (a video's sound track).
    Recipe With(nlohmann::json params) const;
    size_t Count(const char* key) const;

    [[noreturn]] void Fail(const std::string& where, const std::string& message) const;

private:
    Rgba ParseColour(const nlohmann::json& value, const std::string& where) const;
    std::string file_, pointer_, path_, kind_;
    nlohmann::json params_;
    SharedPalette palette_;
    uint64_t seed_;
};

uint64_t Fnv1a(std::string_view text);

// The recipes of one stage, read from its recipe file.
struct RecipeBook {
    SharedPalette palette;
    std::vector<Recipe> images, sounds, voices, videos, music;
};

// Throws RecipeError for a file that cannot be read or is not shaped as a recipe book.
RecipeBook ReadRecipeBook(const std::string& file);

}  // namespace assetgen
