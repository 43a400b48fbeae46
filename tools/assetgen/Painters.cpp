/*
 * Picks the painter by the recipe's kind from a fixed table, and fails the recipe at /kind when no
 * row matches.
 */
#include "Painters.h"

#include <string_view>

namespace assetgen {

Raster PaintImage(const Recipe& recipe) {
    static constexpr struct {
        std::string_view prefix;
        Raster (*paint)(const Recipe&);
    } kPainters[] = {
        {"device-", PaintDevicePart},
        {"doll", PaintDoll},
        {"hero", PaintHero},
        {"card", PaintCard},
        {"armor", PaintArmor},
        {"effect", PaintEffect},
        {"weapon", PaintWeapon},
        {"background", PaintBackground},
        {"icon", PaintIcon},
        {"panel", PaintPanel},
    };
    const std::string& kind = recipe.kind();
    // A prefix ending in '-' matches by its start, so "device-top" fits "device-"; other rows need
    // the whole kind.
    for (const auto& p : kPainters)
        if (p.prefix.back() == '-' ? kind.starts_with(p.prefix) : kind == p.prefix) return p.paint(recipe);
    recipe.Fail("/kind", "'" + kind + "' is not a picture kind");
}

}  // namespace assetgen
