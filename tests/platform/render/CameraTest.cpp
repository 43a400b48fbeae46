/*
 * Checks how a camera maps world points to pixels and back, how the main camera is chosen among
 * several, and how sorting layer names become indices. The conversion test runs a table of screen
 * shapes and camera poses, each in a fresh scene. The main camera test instead changes one
 * hierarchy step by step, so each expectation there depends on all the changes before it.
 */
#include <gtest/gtest.h>

#include "platform/render/TestScene.h"

namespace ts::test {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// One row serves both directions. The depth in screen.z is needed on the way back, as a pixel
// alone does not fix a world point.
struct Conversion {
    const char* what;
    int screenW, screenH;
    Vector3 cameraPos;
    float cameraZRotation;
    float minVisibleWidth;
    Vector3 world;
    Vector3 screen;  // pixels from the bottom-left, then the depth
};

TEST(Camera, ConvertsBetweenWorldAndScreenPixels) {
    const float halfW = 5.f * 16 / 9;  // orthographic size 5 on 16:9
    // Height 1080 shows 10 units, so a unit is 108 pixels. With the camera turned a quarter, world
    // up points to screen right: 5 units land 540 pixels right of the centre, at 1500. The upright
    // phone would show only about 4.6 units across, so the minimum of 16 takes over: 1080 / 16 is
    // 67.5 pixels a unit, and x = 8 reaches the right edge. The landscape phone already shows
    // about 21.7 and stays at size 5.
    const Conversion cases[] = {
        {"centre", 1920, 1080, {0, 0, -10}, 0, 0, {0, 0, 0}, {960, 540, 10}},
        {"top-right corner", 1920, 1080, {0, 0, -10}, 0, 0, {halfW, 5, 0}, {1920, 1080, 10}},
        {"bottom-left corner", 1920, 1080, {0, 0, -10}, 0, 0, {-halfW, -5, 0}, {0, 0, 10}},
        {"depth of a nearer object", 1920, 1080, {0, 0, -10}, 0, 0, {0, 0, -4}, {960, 540, 6}},
        {"moved camera", 1920, 1080, {2, 1, -10}, 0, 0, {2, 1, 0}, {960, 540, 10}},
        {"camera turned a quarter", 1920, 1080, {0, 0, -10}, 90, 0, {0, 5, 0}, {960 + 960 * 5 / halfW, 540, 10}},
        {"tablet 4:3", 2048, 1536, {0, 0, -10}, 0, 0, {5.f * 4 / 3, -5, 0}, {2048, 0, 10}},
        {"upright phone, width kept", 1080, 2340, {0, 0, -10}, 0, 16, {8, 0, 0}, {1080, 1170, 10}},
        {"landscape phone, minimum met", 2340, 1080, {0, 0, -10}, 0, 16, {0, 5, 0}, {1170, 1080, 10}},
    };
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene scene(c.screenW, c.screenH);
        Camera& cam = scene.AddCamera(c.cameraPos);
        cam.minVisibleWidth = c.minVisibleWidth;
        cam.transform().setEulerAngles({0, 0, c.cameraZRotation});
        ExpectNear(cam.WorldToScreenPoint(c.world), c.screen);
        ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world);
    }
}

TEST(Camera, MainIsTheTaggedActiveCameraElseTheFirstActive) {
    TestScene scene;
    EXPECT_EQ(Camera::MainOf(scene.stage), nullptr);
    GameObject& a = scene.Add("A");
    auto* first = a.AddComponent<Camera>();
    GameObject& b = scene.Add("B");
    auto* tagged = b.AddComponent<Camera>();
    b.tag = "MainCamera";
    scene.Frame();
    EXPECT_EQ(Camera::MainOf(scene.stage), tagged);
    EXPECT_EQ(Camera::main(), tagged);
    // A tagged camera on an inactive object does not count, so the choice falls back to the first
    // active one.
    b.SetActive(false);
    EXPECT_EQ(Camera::MainOf(scene.stage), first);
    first->enabled = false;
    EXPECT_EQ(Camera::MainOf(scene.stage), nullptr);
    // Of several tagged ones, the first in the hierarchy: an object's children come after it and
    // before its later siblings; templates and other stages have none.
    Stage other;
    other.CreateObject("Elsewhere")->AddComponent<Camera>()->gameObject().tag = "MainCamera";
    scene.stage.MakeCurrent();
    scene.stage.CreateTemplate("Template")->AddComponent<Camera>()->gameObject().tag = "MainCamera";
    // The scene's own cameras are both off at this point, so a camera wrongly taken from the
    // template or the other stage would show up here.
    EXPECT_EQ(Camera::MainOf(scene.stage), nullptr);
    first->enabled = true;
    b.SetActive(true);
    GameObject& group = scene.Add("Group");
    GameObject& inner = scene.Add("Inner", &group);
    auto* under = scene.Add("Under", &group).AddComponent<Camera>();
    // Inner's camera stays untagged: it comes before the tagged ones in the hierarchy and must
    // still lose to them.
    inner.AddComponent<Camera>();
    under->gameObject().tag = "MainCamera";
    b.transform().SetParent(&inner.transform());
    EXPECT_EQ(Camera::MainOf(scene.stage), tagged);  // Inner (and B in it) before Under
    // The new child goes to the end, giving Inner, Under, B.
    b.transform().SetParent(&group.transform());
    EXPECT_EQ(Camera::MainOf(scene.stage), under);  // now after Under
    group.AddComponent<Camera>()->gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::MainOf(scene.stage), group.GetComponent<Camera>());  // the object before its children
    group.tag = "";
    // Index 2 is the last of three children, so the order becomes Inner, B, Under and B's camera
    // leads again.
    under->transform().SetSiblingIndex(2);
    EXPECT_EQ(Camera::MainOf(scene.stage), tagged);
}

TEST(Camera, UnlistedSortingLayerSortsAsDefaultAndIsReportedOnce) {
    TestScene scene;
    Camera& cam = scene.AddCamera();
    // Default sits in the middle, so falling back to it cannot be mistaken for falling back to the
    // first or last layer.
    cam.sortingLayers = {"Back", "Default", "Front"};
    EXPECT_EQ(cam.SortingLayerIndex("Front"), 2);
    EXPECT_EQ(cam.SortingLayerIndex("Nowhere"), 1);
    EXPECT_EQ(cam.SortingLayerIndex("Nowhere"), 1);
    EXPECT_EQ(scene.log.Count(LogLevel::warning), 1u);
    cam.sortingLayers = {"Back", "Front"};
    EXPECT_EQ(cam.SortingLayerIndex("Default"), -1);  // behind every listed layer
}

}  // namespace
}  // namespace ts::test
