// Loads made ahead on another thread: the first Load of a path takes what was made, the stage's
// unloading drops it, and what is not made is found and reported on first use as before.
#include <gtest/gtest.h>

#include <thread>

#include "content/Resources.h"
#include "content/StageLoader.h"
#include "platform/content/TempFolder.h"
#include "platform/render/TestScene.h"
#include "render/Sprite.h"
#include "support/StageFixture.h"

namespace ts::test {
namespace {

TEST(LoadsAhead, TheFirstLoadTakesWhatWasMadeUntilTheStageIsUnloaded) {
    TestScene scene;
    TempFolder folder;
    folder.Write("Image/A.png", PngHeader(30, 10));
    folder.Write("Image/B.png", PngHeader(40, 10));
    folder.Write("Image/Broken.png", "\x89PNG cut");
    ASSERT_TRUE(LoadStageText(scene.stage, R"({"objects": []})", "stage.json", folder.path()).errors.empty());
    Resources& r = *Resources::Of(scene.stage);
    std::shared_ptr<LoadsAhead> ahead = r.loadsAhead();
    ASSERT_TRUE(ahead);
    bool made[3] = {};
    std::thread([&] {
        made[0] = ahead->Make<Sprite>("Image/A");
        made[1] = ahead->Make<Sprite>("Image/Missing");
        made[2] = ahead->Make<Sprite>("Image/Broken");
    }).join();
    EXPECT_TRUE(made[0]);
    EXPECT_FALSE(made[1]);
    EXPECT_FALSE(made[2]);

    folder.Write("Image/A.png", PngHeader(99, 99));  // changed after it was made: the made one is taken
    std::shared_ptr<Sprite> a = r.Load<Sprite>("Image/A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->pixelWidth, 30);
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(a->resourcePath, "Image/A");
    EXPECT_EQ(r.Load<Sprite>("Image/A"), a);
    int sprites = 0;
    r.ForEachLoaded([&](const ts::Asset& loaded) { sprites += &loaded == a.get(); });
    EXPECT_EQ(sprites, 1);
    EXPECT_FALSE(r.Load<Sprite>("Image/Missing"));
    EXPECT_EQ(scene.log.Count(LogLevel::error), 0u);
    EXPECT_FALSE(r.Load<Sprite>("Image/Broken"));  // reported by the load, once, as without
    EXPECT_TRUE(scene.log.Contains(LogLevel::error, "Broken.png: cannot be decoded"));

    std::shared_ptr<Sprite> loadedFirst = r.Load<Sprite>("Image/B");  // loaded before it is made
    EXPECT_TRUE(ahead->Make<Sprite>("Image/B"));
    EXPECT_EQ(r.Load<Sprite>("Image/B"), loadedFirst);

    // Unloaded: what was made for the old stage is dropped, and nothing more is made for it.
    EXPECT_TRUE(ahead->Make<Sprite>("Image/A"));
    scene.stage.Unload();
    EXPECT_FALSE(ahead->Make<Sprite>("Image/B"));
    ASSERT_TRUE(LoadStageText(scene.stage, R"({"objects": []})", "stage.json", folder.path()).errors.empty());
    EXPECT_NE(r.loadsAhead(), ahead);
    EXPECT_EQ(r.Load<Sprite>("Image/A")->pixelWidth, 99);
}

}  // namespace
}  // namespace ts::test
