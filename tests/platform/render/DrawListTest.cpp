/*
 * Renders one frame of a small scene and checks the back-to-front order of the resulting draw
 * list. Canvases below order zero come first, then world sprites, then the other canvases by
 * rising order, with a video frame above the canvases that share its order. Objects are created in
 * a different order from the expected one, so creation order alone cannot pass.
 */
#include <gtest/gtest.h>

#include "platform/render/TestScene.h"
#include "reflect/TypeBuilder.h"
#include "render/DrawSource.h"
#include "render/SpriteRenderer.h"
#include "ui/Image.h"

namespace ts::test {
namespace {

// Stands in for a playing video: submits a frame over canvases of sorting order 0.
class FakeVideo : public Component, public DrawSource {
public:
    const TypeInfo& type() const override { return StaticType(); }
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<FakeVideo>("FakeVideo").Build();
        return t;
    }
    // The 1.5 comes back as the item's videoTime, and the 0 is the sorting order at which the
    // frame is placed among the canvases.
    void Submit(DrawContext& ctx) override { ctx.AddVideoFrame(*this, 1.5, 0); }
};

TEST(DrawList, AVideoFrameCoversTheStageAndCanvasesOfItsOrderOnly) {
    TestScene scene(1280, 720);
    scene.AddCamera();
    auto* video = scene.Add("Video").AddComponent<FakeVideo>();
    Canvas& top = scene.AddCanvas("Skip");
    // One above the video's order, which keeps this canvas visible over the frame. Main keeps the
    // default order and is covered.
    top.sortingOrder = 1;
    auto* skip = scene.AddRect("Button", top.gameObject(), {0, 0}, {50, 50}).AddComponent<Image>();
    Canvas& main = scene.AddCanvas("Main");
    auto* icon = scene.AddRect("Icon", main.gameObject(), {0, 0}, {50, 50}).AddComponent<Image>();
    auto* sprite = scene.Add("Hero").AddComponent<SpriteRenderer>();
    sprite->sprite = MakeSprite(10, 10);
    scene.Frame();

    const DrawList& list = scene.frame();
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.items[0].source.get(), sprite);
    EXPECT_EQ(list.items[1].source.get(), icon);
    EXPECT_EQ(list.items[2].source.get(), video);
    EXPECT_EQ(list.items[3].source.get(), skip);
    const DrawItem& frame = list.items[2];
    EXPECT_EQ(frame.kind, DrawKind::videoFrame);
    EXPECT_EQ(frame.videoTime, 1.5);
    // The video item fills the whole 1280 x 720 screen, although its object was given no size.
    EXPECT_EQ(frame.rect, (Rect{0, 0, 1280, 720}));
    EXPECT_EQ(list.Count(DrawKind::uiImage), 2u);
    EXPECT_EQ(NullRenderOut::Of(scene.stage)->framesPresented, 1);
}

TEST(DrawList, ACanvasBelowOrderZeroIsABackdropBehindTheWorld) {
    TestScene scene(1280, 720);
    scene.AddCamera();
    Canvas& front = scene.AddCanvas("Front");
    auto* icon = scene.AddRect("Icon", front.gameObject(), {0, 0}, {50, 50}).AddComponent<Image>();
    Canvas& far = scene.AddCanvas("Far");
    // Both backdrops are negative and sort among themselves: -2 lies behind -1, and the world
    // sprite is drawn over both.
    far.sortingOrder = -2;
    auto* sky = scene.AddRect("Sky", far.gameObject(), {0, 0}, {50, 50}).AddComponent<Image>();
    Canvas& near = scene.AddCanvas("Near");
    near.sortingOrder = -1;
    auto* wall = scene.AddRect("Wall", near.gameObject(), {0, 0}, {50, 50}).AddComponent<Image>();
    auto* hero = scene.Add("Hero").AddComponent<SpriteRenderer>();
    hero->sprite = MakeSprite(10, 10);
    scene.Frame();

    const DrawList& list = scene.frame();
    ASSERT_EQ(list.items.size(), 4u);
    EXPECT_EQ(list.items[0].source.get(), sky);
    EXPECT_EQ(list.items[1].source.get(), wall);
    EXPECT_EQ(list.items[2].source.get(), hero);
    // Front was created first but has order zero, so it is drawn last, over the world.
    EXPECT_EQ(list.items[3].source.get(), icon);
}

}  // namespace
}  // namespace ts::test
