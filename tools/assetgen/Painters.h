#pragma once
// The demo stage's pictures, one painter per recipe "kind".
#include "Raster.h"
#include "Recipe.h"

namespace assetgen {

// Throws RecipeError for an unknown kind or a parameter it cannot use.
Raster PaintImage(const Recipe& recipe);

// The painters, by family; each reads the parameters its file documents.
Raster PaintDevicePart(const Recipe& recipe);  // device-body, device-top, device-cover, device-core
Raster PaintDoll(const Recipe& recipe);
Raster PaintHero(const Recipe& recipe);
Raster PaintCard(const Recipe& recipe);
Raster PaintArmor(const Recipe& recipe);
Raster PaintEffect(const Recipe& recipe);
Raster PaintWeapon(const Recipe& recipe);  // flare, rod, sword, bow, arrow
Raster PaintBackground(const Recipe& recipe);
Raster PaintIcon(const Recipe& recipe);
Raster PaintPanel(const Recipe& recipe);

}  // namespace assetgen
