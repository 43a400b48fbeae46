#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "input/Collider2D.h"
#include "input/SceneComponents.h"
#include "reflect/TypeBuilder.h"
#include "render/SceneWalk.h"

namespace ts::test {
namespace {

std::vector<Collider2D*> Walked(const Stage& stage) {
    std::vector<Collider2D*> v;
    ForEachActive<Collider2D>(stage, [&](Collider2D& c) { v.push_back(&c); });
    return v;
}

std::string Names(const std::vector<Collider2D*>& v) {
    std::string s;
    for (const Collider2D* c : v) s += c->gameObject().name + (dynamic_cast<const BoxCollider2D*>(c) ? "b " : "c ");
    return s;
}

// A scene changed at random, over and over: the sorted list is the one a walk of the scene finds,
// in the same order, after every change, with a template and a second stage holding colliders too.
TEST(SceneComponents, ListsWhatAWalkFindsInItsOrderAsTheSceneChanges) {
    Stage other;
    other.CreateObject("Elsewhere")->AddComponent<BoxCollider2D>();
    Stage stage;
    stage.CreateTemplate("Template")->AddComponent<BoxCollider2D>();
    stage.Play();
    std::vector<GameObject*> objects;
    std::mt19937 random(7);
    auto pick = [&]() -> GameObject* { return objects.empty() ? nullptr : objects[random() % objects.size()]; };
    for (int i = 0; i < 30; ++i) {
        GameObject* parent = i % 3 ? pick() : nullptr;
        GameObject* go = stage.CreateObject("O" + std::to_string(i), parent ? &parent->transform() : nullptr);
        if (i % 2) go->AddComponent<BoxCollider2D>();
        if (i % 5 == 0) go->AddComponent<CircleCollider2D>();  // two on one object at times
        objects.push_back(go);
    }
    SceneComponents<Collider2D> list;
    for (int step = 0; step < 400; ++step) {
        GameObject* go = pick();
        switch (random() % 9) {
            case 0:
                go->SetActive(!go->activeSelf());
                break;
            case 1:
                if (auto* c = go->GetComponent<Collider2D>()) c->enabled = !c->enabled;
                break;
            case 2:
                go->transform().SetSiblingIndex(random() % 4);
                break;
            case 3: {
                GameObject* to = pick();
                bool cycle = false;  // not under itself
                for (Transform* t = &to->transform(); t; t = t->parent()) cycle = cycle || t == &go->transform();
                if (!cycle) go->transform().SetParent(&to->transform());
                break;
            }
            case 4:
                go->transform().SetParent(nullptr);
                break;
            case 5:
                if (random() % 2)
                    go->AddComponent<CircleCollider2D>();
                else if (auto* c = go->GetComponent<Collider2D>())
                    stage.Destroy(c);
                break;
            case 6:
                objects.push_back(stage.Clone(*go, random() % 2 ? &pick()->transform() : nullptr));
                break;
            case 7:
                if (objects.size() > 10) {
                    stage.Destroy(go);
                    stage.Step(Stage::kFixedStep);  // gone at the frame's end, with all below it
                    objects.clear();
                    std::function<void(Transform&)> add = [&](Transform& t) {
                        objects.push_back(&t.gameObject());
                        for (Transform* c : t.children()) add(*c);
                    };
                    for (Transform* r : stage.roots()) add(*r);
                }
                break;
            default:
                stage.Step(Stage::kFixedStep);
                break;
        }
        ASSERT_EQ(Names(list.Of(stage)), Names(Walked(stage))) << "step " << step;
        ASSERT_EQ(list.Of(stage), Walked(stage)) << "step " << step;
    }
}

// Told of its own deactivation while its parent goes inactive: the children below are not yet
// marked, yet a list asked for then leaves them out, as a walk from the roots does.
class AsksOnDeactivate : public Component {
public:
    const TypeInfo& type() const override { return StaticType(); }
    static const TypeInfo& StaticType() {
        static const TypeInfo t = TypeBuilder<AsksOnDeactivate>("AsksOnDeactivate").Build();
        return t;
    }
    SceneComponents<Collider2D>* list = nullptr;
    std::vector<Collider2D*> listed, walked;
    void OnDeactivate() override {
        listed = list->Of(stage());
        walked = Walked(stage());
    }
};

TEST(SceneComponents, AListAskedForInTheMiddleOfADeactivationIsTheWalksList) {
    Stage stage;
    stage.Play();
    GameObject* parent = stage.CreateObject("Parent");
    auto* asks = parent->AddComponent<AsksOnDeactivate>();
    GameObject* child = stage.CreateObject("Child", &parent->transform());
    child->AddComponent<BoxCollider2D>();
    stage.CreateObject("Other")->AddComponent<BoxCollider2D>();
    SceneComponents<Collider2D> list;
    asks->list = &list;
    ASSERT_EQ(list.Of(stage).size(), 2u);
    parent->SetActive(false);
    EXPECT_EQ(asks->listed, asks->walked);
    EXPECT_EQ(Names(asks->listed), "Otherb ");
}

}  // namespace
}  // namespace ts::test
