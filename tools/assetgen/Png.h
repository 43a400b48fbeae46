#pragma once
#include <string>

#include "Raster.h"

namespace assetgen {

// An 8-bit RGBA PNG of the picture, carrying the generator's mark in a text chunk.
std::string EncodePng(const Raster& raster);

}  // namespace assetgen
