#include <gtest/gtest.h>

#include "ColorManager.h"
#include "PersonaTint.h"
#include "Scripts/DeviceStage.h"
#include "render/SpriteRenderer.h"
#include "ui/Image.h"

namespace ts::test {
namespace {

// A palette with purple and green set; the armour card (purple) with a glow tinted by its own
// card, an effect line tinted green, and a caption bar that follows the card on the stage.
std::string TintStage() {
    return DeviceStageWith(kCards, [](Json& stage) {
        Json& card = StageObject(stage, "@ArmorCard");
        card["components"][6]["charColor"] = "purple";
        card["children"] = Json::parse(R"([{"name": "Glow", "components": [
            {"type": "SpriteRenderer", "color": [1, 1, 1, 0.5]}, {"type": "PersonaTint", "card": "@ArmorCard"}]}])");
        stage["templates"].push_back(Json::parse(R"({"name": "GreenLine", "components": [
            {"type": "SpriteRenderer"}, {"type": "PersonaTint", "charColor": "green", "saturation": 0}]})"));
        stage["objects"].push_back(Json::parse(R"({"name": "Palette", "components": [
            {"type": "ColorManager", "purple": [0.6, 0.3, 0.9, 1], "green": [0.2, 0.8, 0.4, 1], "white": [1, 1, 1, 1]}]})"));
        StageObject(stage, "Canvas")["children"].push_back(Json::parse(R"({"name": "Bar", "rect": {}, "components": [
            {"type": "Image"}, {"type": "PersonaTint", "followCurrentCard": true, "charColor": "green"}]})"));
    });
}

class Tints : public DeviceTest {
protected:
    Tints() : DeviceTest(TintStage()) {}
    Color Bar() { return f.Get<Image>("Canvas/Bar").color; }
};

TEST_F(Tints, PersonaColoursComeFromThePaletteByName) {
    Frame();
    EXPECT_EQ(Bar(), (Color{0.2f, 0.8f, 0.4f, 1})) << "no card on the stage: its own colour";

    CyberCard& card = NewCard();
    const SpriteRenderer& glow = *card.transform().Find("Glow")->gameObject().GetComponent<SpriteRenderer>();
    EXPECT_EQ(glow.color, (Color{0.6f, 0.3f, 0.9f, 0.5f})) << "the card's colour, its own alpha";
    Frame();
    EXPECT_EQ(Bar(), (Color{0.6f, 0.3f, 0.9f, 1})) << "follows the card that came";

    const GameObject* line = f.stage.Clone(f.Find("@GreenLine"));
    EXPECT_EQ(line->GetComponent<SpriteRenderer>()->color, (Color{0.8f, 0.8f, 0.8f, 1})) << "saturation 0: its grey";

    ColorManager::instance->purple = {};  // unset in the palette: clear black
    card.GetComponentInChildren<PersonaTint>()->Apply();
    EXPECT_EQ(glow.color, (Color{0, 0, 0, 0.5f}));
}

}  // namespace
}  // namespace ts::test
