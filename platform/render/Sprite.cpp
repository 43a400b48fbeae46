/*
 * Supplies the file extensions a sprite's picture may have.
 */
#include "render/Sprite.h"

namespace ts {
namespace {
const std::initializer_list<std::string_view> kExtensions = {".png", ".jpg", ".jpeg"};
}

std::initializer_list<std::string_view> Sprite::Extensions() { return kExtensions; }

}  // namespace ts
