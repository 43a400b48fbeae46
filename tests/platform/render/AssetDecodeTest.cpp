/*
 * Writes tiny picture and material files into a temporary stage folder, loads stage JSON against
 * that folder, and checks both the assets that come out and the errors that get reported.
 * StageFolder owns the directory and TestScene owns the stage and the log. A test writes its files
 * first, then calls Load, and only then asks Resources for assets, because loading is what ties
 * the stage to the folder. Bad assets are followed through two channels, the load result's error
 * list and the scene log. The last test passes sprites on to a component operation, both through
 * stage hooks and through a direct call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "content/Resources.h"
#include "content/StageLoader.h"
#include "platform/render/TestScene.h"
#include "reflect/TypeBuilder.h"
#include "render/Material.h"
#include "render/SpriteRenderer.h"
#include "support/Probe.h"
#include "support/StageFixture.h"

namespace fs = std::filesystem;

namespace ts::test {
namespace {

// A stage folder with picture and material files, loaded on the null backend.
class StageFolder {
public:
    StageFolder() {
        // mkdtemp overwrites the trailing X characters in place with a unique suffix, so it needs
        // a writable buffer, and each StageFolder gets a directory of its own.
        std::string pattern = (fs::temp_directory_path() / "toystage-render-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    ~StageFolder() { fs::remove_all(dir_); }

    // Parent folders are made first because ofstream does not create them. The temporary stream
    // closes at the end of the statement, so the bytes are in the file before a following Load,
    // and binary mode keeps header bytes from being translated as line ends.
    void Write(const std::string& path, const std::string& bytes) {
        fs::create_directories((dir_ / path).parent_path());
        std::ofstream(dir_ / path, std::ios::binary) << bytes;
    }
    // The "stage.json" argument is only a label here: no such file is written, and the name
    // returns as the prefix of load errors. Resource paths resolve against dir_.
    StageLoadResult Load(TestScene& scene, const std::string& json) {
        return LoadStageText(scene.stage, json, "stage.json", dir_);
    }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

// Builds a JPEG that stops after its frame header, which is enough to read a size but holds no
// pixel data. The explicit lengths matter because the literals contain zero bytes, at which a
// plain C string would end.
std::string Jpeg(int w, int h) {
    std::string s("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);  // start of image, APP0
    s += std::string("\xff\xc0\0\x11\x08", 5);                                    // frame header, 8-bit
    // Height comes before width, each as two bytes with the high one first: 640 x 360 gives 01 68
    // 02 80. Sides above 65535 would lose their upper bits.
    s += {char(h >> 8), char(h & 0xff), char(w >> 8), char(w & 0xff)};
    return s + std::string("\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 10);
}

TEST(SpriteDecoding, ReadsTheSizeFromPngAndJpegHeaders) {
    TestScene scene;
    StageFolder folder;
    folder.Write("Image/UI/Play.png", PngHeader(300, 120));
    folder.Write("Image/Skill/XuSkill1.jpg", Jpeg(640, 360));
    folder.Write("Image/Broken.png", "\x89PNG but nothing after");
    // A stage without objects is enough to connect Resources to the folder, so every later error
    // comes from an explicit Load.
    ASSERT_TRUE(folder.Load(scene, R"({"objects": []})").errors.empty());
    Resources& r = *Resources::Of(scene.stage);

    // Paths leave out the extension; the same form finds the .png here and the .jpg below.
    auto play = r.Load<Sprite>("Image/UI/Play");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->name, "Play");
    EXPECT_EQ(play->pixelWidth, 300);
    // 100 pixels make one world unit, so 300 x 120 pixels become 3 x 1.2.
    EXPECT_EQ(play->size(), (Vector2{3, 1.2f}));
    auto skill = r.Load<Sprite>("Image/Skill/XuSkill1");
    ASSERT_TRUE(skill);
    EXPECT_EQ(skill->pixelWidth, 640);
    EXPECT_EQ(skill->pixelHeight, 360);

    // This must run before the broken picture is loaded, since that one logs an error and the
    // count would no longer be zero.
    EXPECT_FALSE(r.Load<Sprite>("Image/Missing"));
    EXPECT_EQ(scene.log.Count(LogLevel::error), 0u);  // missing is silent
    EXPECT_FALSE(r.Load<Sprite>("Image/Broken"));
    EXPECT_TRUE(scene.log.Contains(LogLevel::error, "Broken.png: cannot be decoded: PNG header is cut short"));
}

// A few header bytes can claim a picture of gigabytes: refused before any pixel is decoded.
TEST(SpriteDecoding, PicturesAboveTheLimitAreRefusedByTheirHeader) {
    TestScene scene;
    StageFolder folder;
    folder.Write("Image/Huge.png", PngHeader(60000, 60000));
    folder.Write("Image/Wide.jpg", Jpeg(20000, 16));
    folder.Write("Image/Large.png", PngHeader(16384, 8192));  // within each side, above 64 megapixels
    // Exactly on both limits: 16384 x 4096 is 67,108,864 pixels, which is 64 x 1024 x 1024. It
    // loads, so the limits are inclusive and a megapixel counts as 1024 x 1024. Wide.jpg has only
    // 320,000 pixels and fails on its side alone.
    folder.Write("Image/Edge.png", PngHeader(16384, 4096));
    ASSERT_TRUE(folder.Load(scene, R"({"objects": []})").errors.empty());
    Resources& r = *Resources::Of(scene.stage);
    EXPECT_TRUE(r.Load<Sprite>("Image/Edge"));
    for (const char* name : {"Huge", "Wide", "Large"}) EXPECT_FALSE(r.Load<Sprite>(std::string("Image/") + name));
    EXPECT_TRUE(scene.log.Contains(LogLevel::error,
                                   "Huge.png: cannot be decoded: it is 60000x60000 pixels; at most "
                                   "16384 on a side and 64 megapixels are decoded"));
    EXPECT_TRUE(scene.log.Contains(LogLevel::error, "Wide.jpg: cannot be decoded: it is 20000x16 pixels"));
    EXPECT_TRUE(scene.log.Contains(LogLevel::error, "Large.png: cannot be decoded: it is 16384x8192 pixels"));
}

TEST(MaterialFiles, AreSharedAssetsThatStageFilesName) {
    TestScene scene;
    StageFolder folder;
    folder.Write("Materials/LightArea.material.json",
                 R"({"shader": "Toystage/Directional Alpha Fade", "floats": {"_DirectionalAlphaFadeFade": 3.8}})");
    folder.Write("Materials/Plain.material.json", R"({"shader": "Sprites/Default"})");
    folder.Write("Materials/Odd.material.json", R"({"shader": "Standard"})");
    folder.Write("Image/Light.png", PngHeader(100, 100));
    StageLoadResult load = folder.Load(scene, R"({"objects": [
        {"name": "Light", "components": [{"type": "SpriteRenderer", "sprite": "Image/Light",
                                          "material": "Materials/LightArea", "sortingOrder": 3}]},
        {"name": "Other", "components": [{"type": "SpriteRenderer", "material": "Materials/LightArea"}]},
        {"name": "Odd", "components": [{"type": "SpriteRenderer", "material": "Materials/Odd"}]}]})");
    // One bad material costs one error and does not stop the load: the objects before it are still
    // found and checked below.
    ASSERT_EQ(load.errors.size(), 1u);
    EXPECT_NE(
        load.errors[0].find(
            "/objects/2 \"Odd\"/components/0 SpriteRenderer/material: material 'Materials/Odd' cannot be decoded"),
        std::string::npos);
    // The load error says which component named the material, while the log says why the file
    // itself was refused.
    EXPECT_TRUE(scene.log.Contains(LogLevel::error,
                                   "Odd.material.json: cannot be decoded: /shader: no shader named 'Standard'"));

    auto& light = *scene.stage.Find("Light")->GetComponent<SpriteRenderer>();
    auto& other = *scene.stage.Find("Other")->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(light.sharedMaterial);
    // Compares pointers, so both renderers must hold the same material and not two equal copies.
    EXPECT_EQ(light.sharedMaterial, other.sharedMaterial);
    EXPECT_EQ(light.sharedMaterial->name, "LightArea");
    EXPECT_FLOAT_EQ(light.activeMaterial().GetFloat(kFadeAmount), 3.8f);
    EXPECT_EQ(light.sortingOrder, 3);
    EXPECT_EQ(light.sprite->pixelWidth, 100);
    // No object names Plain, so it is loaded on demand here. Comparing addresses shows that
    // "Sprites/Default" resolves to the one built-in shader object.
    EXPECT_EQ(&Resources::Of(scene.stage)->Load<Material>("Materials/Plain")->shader(), &Shader::UnlitAlphaBlended());
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// An operation that takes a picture, as a logo ring's AddLogo does.
class Framer : public Component {
public:
    const TypeInfo& type() const override { return StaticType(); }
    static const TypeInfo& StaticType() {
        // Built once, on the first call. Op publishes the method under the name "Frame", which the
        // hooks in the stage JSON and CallOperation both use.
        static const TypeInfo t = TypeBuilder<Framer>("Framer").Op("Frame", &Framer::Frame).Build();
        return t;
    }
    // Null sprites are stored too, so the length of framed counts the calls and each index tells
    // which call it was.
    void Frame(std::shared_ptr<Sprite> s) { framed.push_back(std::move(s)); }
    std::vector<std::shared_ptr<Sprite>> framed;
};
TS_REGISTER_TYPE(Framer)

TEST(AssetArguments, AHookGivesAnOperationThePictureItsPathNames) {
    TestScene scene;
    StageFolder folder;
    folder.Write("Image/Logo/X.png", PngHeader(64, 64));
    StageLoadResult r = folder.Load(scene, R"({"objects": [
      {"name": "Ring", "components": [{"type": "Framer"}]},
      {"name": "Button", "components": [{"type": "Everything", "onPoke": [
        {"target": "Ring", "op": "Frame", "arg": "Image/Logo/X"},
        {"target": "Ring", "op": "Frame", "arg": "Image/Logo/None"},
        {"target": "Ring", "op": "Frame", "arg": "../X"}]}]}]})");
    // The whole list is compared, so the first hook must add no error. The number after onPoke is
    // the zero-based index of the hook: 1 is the missing picture, 2 the path that leaves the
    // folder.
    EXPECT_EQ(r.errors, (std::vector<std::string>{"stage.json: /objects/1 \"Button\"/components/0 "
                                                  "Everything/onPoke/1/arg: sprite 'Image/Logo/None' not found",
                                                  "stage.json: /objects/1 \"Button\"/components/0 "
                                                  "Everything/onPoke/2/arg: resource path '../X' is malformed: it "
                                                  "goes up with '..'; resource paths stay inside the stage folder"}));
    scene.stage.Play();
    scene.stage.Find("Button")->GetComponent<Everything>()->onPoke.Fire();
    auto& framer = *scene.stage.Find("Ring")->GetComponent<Framer>();
    // Hooks whose picture failed to resolve still fire, and they pass null.
    ASSERT_EQ(framer.framed.size(), 3u);
    ASSERT_TRUE(framer.framed[0]);
    EXPECT_EQ(framer.framed[0]->resourcePath, "Image/Logo/X");
    EXPECT_EQ(framer.framed[0]->pixelWidth, 64);
    EXPECT_FALSE(framer.framed[1]) << "a missing picture arrives as none";
    EXPECT_FALSE(framer.framed[2]);
    // Saving turns the resolved sprite back into its path, so the hook can be written to a stage
    // file again.
    EXPECT_EQ(SaveField(scene.stage.Find("Button")->GetComponent<Everything>()->onPoke)[0]["arg"], "Image/Logo/X");

    CallOperation(framer, "Frame", std::string("Image/Logo/X"));  // a path from a script
    ASSERT_EQ(framer.framed.size(), 4u);
    // The path given as a string resolves to the very sprite the hook delivered, because a picture
    // that is already loaded is shared.
    EXPECT_EQ(framer.framed[3], framer.framed[0]);
}

}  // namespace
}  // namespace ts::test
