/*
 * Covers the object model: references that notice destruction, active state through the hierarchy,
 * component searches, cloning, hooks that call operations by name, and finding objects by name.
 * Each test builds its own stage. Those that call Play() first do so because creation callbacks
 * and delayed destruction depend on it, while the others look only at structure.
 */
#include <gtest/gtest.h>

#include "core/Stage.h"
#include "runtime/Log.h"
#include "support/Probe.h"

namespace ts::test {
namespace {

// A reference has two separate states: empty() tells whether it was ever set, and the bool test
// tells whether its target still exists. After destruction it is neither empty nor true.
TEST(Ref, ExistenceTestFollowsTheObjectNotTheField) {
    Ref<GameObject> empty;
    EXPECT_FALSE(empty);
    Stage stage;
    GameObject* go = stage.CreateObject("go");
    Ref<GameObject> ref(go);
    Ref<Probe> probe(go->AddComponent<Probe>());
    EXPECT_TRUE(ref);
    EXPECT_TRUE(probe);
    stage.DestroyImmediate(go);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(probe);
    EXPECT_FALSE(ref.empty()) << "destroying never clears the reference";

    // A new object may take the freed slot; the old reference stays dead.
    GameObject* next = stage.CreateObject("next");
    EXPECT_FALSE(ref);
    EXPECT_NE(ref.get(), next);
    // Going through a dead reference with -> throws instead of reaching freed memory, while get()
    // can be compared without throwing.
    EXPECT_THROW(ref->name, MissingReference);
}

TEST(Ref, OutlivesItsStage) {
    Ref<GameObject> ref;
    {
        Stage stage;
        ref = stage.CreateObject("go");
        EXPECT_TRUE(ref);
    }
    // The stage and its objects are gone by now, so the test must not need anything the stage
    // owned.
    EXPECT_FALSE(ref);
}

TEST(GameObject, ActiveSelfAndInHierarchy) {
    Stage stage;
    GameObject* a = stage.CreateObject("a");
    GameObject* b = stage.CreateObject("b", &a->transform());
    a->SetActive(false);
    EXPECT_FALSE(b->activeInHierarchy());
    b->transform().SetParent(nullptr);
    EXPECT_TRUE(b->activeInHierarchy()) << "moving out from under an inactive parent activates";
    GameObject* t = stage.CreateTemplate("t");
    EXPECT_TRUE(t->activeSelf());
    // activeSelf() is the object's own switch and stays on; activeInHierarchy() also asks whether
    // the object is in the scene at all.
    EXPECT_FALSE(t->activeInHierarchy()) << "templates are never in the scene";
    EXPECT_EQ(stage.Find("t"), nullptr);
    EXPECT_EQ(stage.Find("@t"), t);
}

TEST(GameObject, ComponentsOnSelfAncestorsAndChildren) {
    Stage stage;
    GameObject* root = stage.CreateObject("root");
    Probe* top = root->AddComponent<Probe>();
    GameObject* mid = stage.CreateObject("mid", &root->transform());
    GameObject* leaf = stage.CreateObject("leaf", &mid->transform());
    Probe* low = leaf->AddComponent<Probe>();

    // The search upward starts at the object itself: leaf finds its own Probe, while mid has none
    // and goes on to root.
    EXPECT_EQ(leaf->GetComponentInParent<Probe>(), low);
    EXPECT_EQ(mid->GetComponentInParent<Probe>(), top);
    EXPECT_EQ(mid->GetComponentInChildren<Probe>(), low);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>().size(), 2u);
    leaf->SetActive(false);
    // Inactive objects are skipped by default; passing true includes them.
    EXPECT_EQ(mid->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Probe>(true), low);
    EXPECT_EQ(root->GetComponent<Quiet>(), nullptr);
    EXPECT_NE(root->GetComponent<Transform>(), nullptr);
}

// References to something inside the cloned tree must point to the matching part of the clone, and
// references to something outside must stay as they are. The test sets one of each, directly, in a
// list of records and in a hook, so that every place a reference can sit here is checked.
TEST(Clone, NamesCopiesFieldsAndRemapsInnerReferences) {
    Stage stage;
    GameObject* outside = stage.CreateObject("outside");
    GameObject* tmpl = stage.CreateTemplate("Doll");
    tmpl->tag = "Armor";
    GameObject* body = stage.CreateObject("Body", &tmpl->transform());
    body->transform().setLocalPosition({1, 2, 3});
    body->SetActive(false);
    auto* e = tmpl->AddComponent<Everything>();
    e->number = 7;
    e->text = "x";
    e->object = body;
    e->place = &outside->transform();
    e->probe = body->AddComponent<Probe>();
    e->pieces = {Piece{"p", 1.5f, Ref<GameObject>(body)}};
    e->onPoke.AddCall(e->probe.get(), "Ping");
    e->enabled = false;

    GameObject* parent = stage.CreateObject("parent");
    GameObject* clone = stage.Clone(*tmpl, &parent->transform());
    EXPECT_EQ(clone->name, "Doll(Clone)");
    EXPECT_EQ(clone->tag, "Armor");
    EXPECT_EQ(clone->transform().parent(), &parent->transform());
    // The template itself was never active in the scene, but its clone is as soon as it stands
    // under an active parent.
    EXPECT_TRUE(clone->activeInHierarchy());

    auto* c = clone->GetComponent<Everything>();
    ASSERT_NE(c, nullptr);
    GameObject* cloneBody = &clone->transform().GetChild(0)->gameObject();
    EXPECT_EQ(cloneBody->name, "Body") << "only the root is renamed";
    EXPECT_FALSE(cloneBody->activeSelf());
    EXPECT_EQ(cloneBody->transform().localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(c->number, 7);
    EXPECT_EQ(c->text, "x");
    EXPECT_FALSE(c->enabled);
    EXPECT_EQ(c->object.get(), cloneBody) << "inside the template: remapped";
    EXPECT_EQ(c->place.get(), &outside->transform()) << "outside: kept";
    EXPECT_EQ(c->probe.get(), cloneBody->GetComponent<Probe>());
    ASSERT_EQ(c->pieces.size(), 1u);
    EXPECT_EQ(c->pieces[0].where.get(), cloneBody) << "records in lists are remapped too";
    ASSERT_EQ(c->onPoke.calls.size(), 1u);
    // A call stored in the hook follows the same rule, so firing the clone's hook pings the
    // clone's body and not the template's.
    EXPECT_EQ(c->onPoke.calls[0].target.get(), cloneBody->GetComponent<Probe>());
    EXPECT_EQ(e->object.get(), body) << "the template is untouched";
}

TEST(Clone, CreatesAtOnceWhilePlaying) {
    Journal().clear();
    Stage stage;
    stage.Play();
    GameObject* tmpl = stage.CreateTemplate("T");
    tmpl->AddComponent<Probe>();
    // Adding a component to a template runs no callbacks, even on a playing stage, so the lines
    // below come from the clone alone.
    EXPECT_TRUE(Journal().empty());
    stage.Clone(*tmpl);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"T(Clone).OnCreate", "T(Clone).OnActivate"}));
}

TEST(Hook, CallsByNameEachGuarded) {
    LogCapture log;
    Stage stage;
    stage.Play();
    GameObject* go = stage.CreateObject("go");
    Probe* p = go->AddComponent<Probe>();
    GameObject* dead = stage.CreateObject("dead");
    p->target = dead;
    // Destroyed at once and not at the end of the frame, so the target is already dead when the
    // hook fires.
    stage.DestroyImmediate(dead);

    Hook h;
    h.AddCall(p, "Add", 2);
    h.AddCall(go, "Add");          // an object target: its first component with the operation
    h.AddCall(p, "Touch");         // fails on the dead target ...
    h.AddCall(p, "Add", 3.9f);     // ... and the next call still runs; floats convert
    h.Fire(5);                     // the fired argument fills calls without their own
    // The first call uses its own 2, the one on the object takes the fired 5, Touch adds nothing,
    // and 3.9 is cut to 3: 10 in all.
    EXPECT_EQ(p->count, 2 + 5 + 3);
    // The one error is the failed Touch.
    EXPECT_EQ(log.Count(LogLevel::error), 1u);
}

TEST(Hook, ShowsAndHidesAnObjectItself) {
    LogCapture log;
    Stage stage;
    stage.Play();
    GameObject* panel = stage.CreateObject("panel");
    panel->AddComponent<Probe>();  // an object operation comes before its components' search

    Hook h;
    h.AddCall(panel, "SetActive", false);
    h.Fire();
    EXPECT_FALSE(panel->activeSelf());
    // Replaces the stored call with one that has no argument of its own, so from here on the fired
    // value decides.
    h.calls = {{Ref<Object>(panel), "SetActive", {}}};
    h.Fire(1);  // a number counts as its truth
    EXPECT_TRUE(panel->activeSelf());
    h.Fire();  // no argument at all: a broken binding, not a silent hide
    // A string does not count as a truth value, so this gives the second warning and leaves the
    // panel shown.
    h.Fire(std::string("no"));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(log.Count(LogLevel::warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::warning, "SetActive of 'panel' needs a bool argument"));
}

TEST(Stage, FindsAnActiveObjectByNameAnywhereInTheScene) {
    Stage stage;
    stage.Play();
    GameObject* a = stage.CreateObject("a");
    GameObject* hidden = stage.CreateObject("entry", &a->transform());
    hidden->SetActive(false);
    // The inner call creates "b" under a, and the second "entry" goes below it, one level deeper
    // than the hidden one.
    GameObject* deep = stage.CreateObject("entry", &stage.CreateObject("b", &a->transform())->transform());
    GameObject* later = stage.CreateObject("entry");
    stage.CreateTemplate("tmpl");

    // The walk goes a, the inactive entry, b, then deep; later is a root made after a and so comes
    // last.
    EXPECT_EQ(stage.FindByName("entry"), deep) << "depth first, past an inactive one";
    // While playing, Destroy only marks the object until the frame ends, yet the search must pass
    // over it already.
    stage.Destroy(deep);
    EXPECT_EQ(stage.FindByName("entry"), later) << "one about to be destroyed is not found";
    a->SetActive(false);
    stage.Destroy(later);
    // Every "entry" is now ruled out: two sit under the inactive a, and the third is waiting to be
    // destroyed.
    EXPECT_EQ(stage.FindByName("entry"), nullptr);
    EXPECT_EQ(stage.FindByName("tmpl"), nullptr) << "templates are not in the scene";
    EXPECT_EQ(stage.FindByName("a"), nullptr);
}

}  // namespace
}  // namespace ts::test
