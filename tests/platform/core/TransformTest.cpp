/*
 * Checks positions, rotations, parenting and rectangle layout on small object trees whose results
 * can be worked out by hand. Each test builds its own stage, sets local values on a parent and a
 * child, and compares the world values derived from them, or goes the other way. Several tests
 * change the parent afterwards, because derived values must follow it and not keep an earlier
 * result.
 */
#include <gtest/gtest.h>

#include "core/RectTransform.h"
#include "core/Stage.h"

namespace ts {
namespace {

// Compares each component on its own with an absolute tolerance, as turning by an angle leaves
// small rounding errors.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// `name` becomes part of the test's name, so it must be unique in the table and hold only letters
// and digits.
struct EulerCase {
    const char* name;
    Vector3 in, out;
};

class EulerReadBack : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerReadBack, EachAngleIn0To360) {
    // The angles go through a quaternion, which keeps the orientation and not the numbers that
    // were put in. -90 therefore comes back as 270, and 450 as 90.
    Quaternion q = Quaternion::Euler(GetParam().in);
    Vector3 e = q.eulerAngles();
    ExpectNear(e, GetParam().out, 1e-3f);
    // The range is half open: a full turn has to read as 0, never as 360.
    for (float a : {e.x, e.y, e.z}) {
        EXPECT_GE(a, 0.f);
        EXPECT_LT(a, 360.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EulerReadBack,
                         ::testing::Values(EulerCase{"None", {0, 0, 0}, {0, 0, 0}},
                                           EulerCase{"NegativeZ", {0, 0, -90}, {0, 0, 270}},
                                           EulerCase{"ZBeyondATurn", {0, 0, 450}, {0, 0, 90}},
                                           EulerCase{"SmallOnEachAxis", {10, 20, 30}, {10, 20, 30}},
                                           EulerCase{"NegativeX", {-10, 0, 0}, {350, 0, 0}},
                                           EulerCase{"YBeyondHalfATurn", {30, 200, 300}, {30, 200, 300}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Transform, WorldAndLocalUnderARotatedScaledParent) {
    Stage stage;
    GameObject* parent = stage.CreateObject("parent");
    parent->transform().setLocalPosition({1, 2, 0});
    parent->transform().setLocalEulerAngles({0, 0, 90});
    parent->transform().setLocalScale({2, 2, 2});
    GameObject* child = stage.CreateObject("child", &parent->transform());
    Transform& c = child->transform();
    c.setLocalPosition({1, 0, 0});

    ExpectNear(c.position(), {1, 4, 0});  // (1,0) scaled by 2, turned 90 degrees, moved by (1,2)
    ExpectNear(c.right(), {0, 1, 0});
    ExpectNear(c.up(), {-1, 0, 0});
    ExpectNear(c.forward(), {0, 0, 1});
    // The same steps undone: (1,4) less (1,2) is (0,2), turned back it is (2,0), and divided by
    // the scale (1,0).
    ExpectNear(parent->transform().InverseTransformPoint({1, 4, 0}), {1, 0, 0});
    // A direction is only turned. With the scale of 2 applied, the result would be (0,2,0).
    ExpectNear(parent->transform().TransformDirection({1, 0, 0}), {0, 1, 0});
    parent->transform().setLocalScale({2, 3, 1});  // a vector is scaled and turned as a point, not moved
    // An uneven parent scale over a turned child skews the axes, so scale and rotation cannot be
    // applied separately. The difference between two transformed points gives the expected vector.
    c.setLocalEulerAngles({0, 0, 30});
    for (Vector3 v : {Vector3{1, 0, 0}, Vector3{0.5f, -2, 1}})
        ExpectNear(c.TransformVector(v), c.TransformPoint(v) - c.TransformPoint({}));
    // Restores the even scale and the unturned child that the checks below count on.
    parent->transform().setLocalScale({2, 2, 2});
    c.setLocalEulerAngles({});
    ExpectNear(parent->transform().InverseTransformDirection({0, 1, 0}), {1, 0, 0});

    c.setPosition({5, 5, 0});
    ExpectNear(c.position(), {5, 5, 0});
    // Moving the child in world space must leave the scale and the 90 degree turn it gets from its
    // parent.
    ExpectNear(c.lossyScale(), {2, 2, 2});
    EXPECT_NEAR(c.eulerAngles().z, 90.f, 1e-3f);
}

TEST(Transform, ReparentKeepsLocalPoseUnlessAskedAndRefusesCycles) {
    Stage stage;
    GameObject* a = stage.CreateObject("a");
    a->transform().setLocalPosition({10, 0, 0});
    GameObject* b = stage.CreateObject("b");
    b->transform().setLocalPosition({1, 0, 0});
    // By default the local position is kept, so the child jumps to 10 + 1 = 11. With true as the
    // second argument the world position stays, and the local one is worked out again.
    b->transform().SetParent(&a->transform());
    ExpectNear(b->transform().position(), {11, 0, 0});
    b->transform().SetParent(nullptr, true);
    ExpectNear(b->transform().position(), {11, 0, 0});
    b->transform().SetParent(&a->transform(), true);
    ExpectNear(b->transform().localPosition(), {1, 0, 0});

    // b is already under a, so this would close a loop. The call is ignored: a stays at the top
    // and b is still found below it.
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(stage.Find("a/b"), b);
}

TEST(Transform, ChildrenInOrderAndFindByPath) {
    Stage stage;
    GameObject* root = stage.CreateObject("root");
    GameObject* x = stage.CreateObject("x", &root->transform());
    GameObject* y = stage.CreateObject("y", &root->transform());
    stage.CreateObject("deep", &y->transform());
    EXPECT_EQ(root->transform().GetChild(0), &x->transform());
    // Moving y to the front shifts x from 0 to 1; no child is lost or swapped out.
    y->transform().SetSiblingIndex(0);
    EXPECT_EQ(root->transform().GetChild(0), &y->transform());
    EXPECT_EQ(x->transform().GetSiblingIndex(), 1u);
    EXPECT_NE(stage.Find("root/y/deep"), nullptr);
    // A path must name each level, so leaving out y finds nothing.
    EXPECT_EQ(stage.Find("root/deep"), nullptr);
    EXPECT_EQ(stage.Find("nothing"), nullptr);
}

TEST(RectTransform, AnchorsPivotAndSize) {
    Stage stage;
    // The last argument asks for a RectTransform, which is what makes the cast below valid.
    GameObject* canvas = stage.CreateObject("canvas", nullptr, true);
    auto& c = static_cast<RectTransform&>(canvas->transform());
    c.setSizeDelta({800, 600});
    GameObject* corner = stage.CreateObject("corner", &c, true);
    auto& r = static_cast<RectTransform&>(corner->transform());
    r.setAnchorMin({1, 1});
    r.setAnchorMax({1, 1});
    r.setPivot({1, 1});
    r.setSizeDelta({100, 50});
    r.setAnchoredPosition({-10, -10});
    // The canvas is 800 by 600 about its centre, so the corner lies at (400,300), and the offset
    // of -10 on each axis gives (390,290).
    ExpectNear(r.localPosition(), {390, 290, 0});  // top-right corner less the margin
    // The rectangle is measured from the pivot. With the pivot at the top right, it starts 100 to
    // the left and 50 below.
    EXPECT_EQ(r.rect(), (Rect{-100, -50, 100, 50}));

    GameObject* stretch = stage.CreateObject("stretch", &c, true);
    auto& s = static_cast<RectTransform&>(stretch->transform());
    s.setAnchorMin({0, 0});
    s.setAnchorMax({1, 1});
    // With the anchors apart, the size delta is added to the span between them: 800 - 20 = 780 and
    // 600 - 20 = 580.
    s.setSizeDelta({-20, -20});
    EXPECT_EQ(s.rect().size(), (Vector2{780, 580}));

    // The right edge moves from 400 to 500, so the corner goes to 490 while its height stays. The
    // stretched one widens to 1000 - 20 = 980.
    c.setSizeDelta({1000, 600});  // a resized parent moves the anchored child
    ExpectNear(r.localPosition(), {490, 290, 0});
    EXPECT_EQ(s.rect().size(), (Vector2{980, 580}));
}

}  // namespace
}  // namespace ts
