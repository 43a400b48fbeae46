/*
 * Checks the palette's lookup from persona values to configured colours, and its saturation
 * change. The lookup needs a stage, because the palette is read from a component there and reached
 * through its singleton; the saturation function is static and runs on plain colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ColorManager.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

// Each colour a different red, set by name; `none` left unset.
const char* kPalette = R"({"objects": [{"name": "Palette", "components": [{"type": "ColorManager",
  "white": [0.01, 1, 1, 1], "blue": [0.02, 0, 1, 1], "purple": [0.03, 0, 1, 1], "red": [0.04, 0, 0, 1],
  "yellow": [0.05, 1, 0, 1], "orange": [0.06, 0.5, 0, 1], "green": [0.07, 1, 0, 1], "gray": [0.08, 0.5, 0.5, 1],
  "qing": [0.09, 1, 1, 1], "dyellow": [0.10, 0.6, 0, 1], "dgray": [0.11, 0.3, 0.3, 1]}]}]})";

TEST(ColorManager, MapsEachPersonaColourToTheColourOfItsName) {
    StageFixture f(kPalette);
    const ColorManager& palette = *ColorManager::instance;
    EXPECT_EQ(&palette, &f.Get<ColorManager>("Palette"));
    // Red alone identifies each entry, so one number per row is enough. The last two rows cast 12
    // and -1 and both expect 0.01, the red of white, which is what such values fall back to.
    const struct {
        CharColor value;
        float red;
    } table[] = {{CharColor::blue, 0.02f},    {CharColor::purple, 0.03f}, {CharColor::red, 0.04f},
                 {CharColor::yellow, 0.05f},  {CharColor::white, 0.01f},  {CharColor::green, 0.07f},
                 {CharColor::orange, 0.06f},  {CharColor::gray, 0.08f},   {CharColor::qing, 0.09f},
                 {CharColor::dyellow, 0.10f}, {CharColor::dgray, 0.11f},  {CharColor(12), 0.01f},
                 {CharColor(-1), 0.01f}};
    for (const auto& row : table) EXPECT_FLOAT_EQ(palette.SetColor(row.value).r, row.red) << int(row.value);
    EXPECT_EQ(palette.SetColor(CharColor::none), Color{}) << "unset: clear black";
}

TEST(ColorManager, ChangesSaturationKeepingHueAndValueWithinAColour) {
    // NaN compares false with everything, so a plain range check can let it through; the row that
    // uses it expects the same grey as factor 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // For (0.8, 0.4, 0.2) the saturation is 0.6 / 0.8 = 0.75. Halved to 0.375, the smallest
    // channel becomes 0.8 x 0.625 = 0.5, and the middle one stays a third of the way up, at 0.6.
    const struct {
        Color in;
        float factor;
        Color out;
    } table[] = {
        {{0.8f, 0.4f, 0.2f, 0.5f}, 0, {0.8f, 0.8f, 0.8f, 1}},  // the grey of the same value
        {{0.8f, 0.4f, 0.2f, 0.5f}, 1, {0.8f, 0.4f, 0.2f, 1}},  // the same, opaque
        {{0.2f, 0.8f, 0.4f, 1}, 1, {0.2f, 0.8f, 0.4f, 1}},     // green and blue dominant too
        {{0.3f, 0.1f, 0.9f, 1}, 1, {0.3f, 0.1f, 0.9f, 1}},
        {{0.8f, 0.4f, 0.2f, 1}, 0.5f, {0.8f, 0.6f, 0.5f, 1}},
        {{0.8f, 0.7f, 0.6f, 1}, 2, {0.8f, 0.6f, 0.4f, 1}},   // 0.25 doubled
        {{0.8f, 0.4f, 0.2f, 1}, 2, {0.8f, 0.8f / 3, 0, 1}},  // 0.75 doubled stops at full
        {{0.8f, 0.4f, 0.2f, 1}, -1, {0.8f, 0.8f, 0.8f, 1}},
        {{0.8f, 0.4f, 0.2f, 1}, nan, {0.8f, 0.8f, 0.8f, 1}},
        {{0, 0, 0, 0}, 3, {0, 0, 0, 1}},
    };
    for (const auto& row : table) {
        const Color got = ColorManager::AdjustColorSaturation(row.in, row.factor);
        EXPECT_NEAR(got.r, row.out.r, 1e-5) << row.factor;
        EXPECT_NEAR(got.g, row.out.g, 1e-5) << row.factor;
        EXPECT_NEAR(got.b, row.out.b, 1e-5) << row.factor;
        // Compared exactly, unlike the channels, which go through rounding: the result is opaque
        // whatever alpha came in, even 0.5 or 0.
        EXPECT_EQ(got.a, 1) << row.factor;
    }
}

}  // namespace
}  // namespace ts::test
