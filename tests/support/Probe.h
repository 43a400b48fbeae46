#pragma once
// Test components: one that records its lifecycle and one with a field of every kind.
#include <string>
#include <vector>

#include "core/Stage.h"
#include "math/Gradient.h"
#include "reflect/Enum.h"
#include "reflect/Hook.h"
#include "reflect/TypeInfo.h"

namespace ts::test {

// Every lifecycle call and operation, as "<object>.<hook>", in order.
std::vector<std::string>& Journal();

class Probe : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    int count = 0;
    bool throwOnFrame = false;
    Ref<GameObject> target;

    void Ping();
    void Add(int n);
    void Touch();  // dereferences `target`, which may be dead

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDeactivate() override;
    void OnDestroyed() override;
    void Note(const char* what);
};

// A probe whose type runs at design time, and which also notes its children changing and its
// settings being edited.
class DesignProbe : public Probe {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

protected:
    void OnChildrenChanged() override;
    void OnSettingsEdited() override;
};

// A component without an every-frame hook.
class Quiet : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();
};

TS_ENUM(Mood, calm, eager, cross = 5)

struct Piece {
    std::string label;
    float at = 0;
    Ref<GameObject> where;
    static const RecordInfo& Record();
};

class Everything : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    bool flag = false;
    int number = 0;
    float amount = 0;
    int level = 1;       // held to 1..10
    float share = 0.5f;  // held to at least 0
    std::string text;
    Mood mood = Mood::calm;
    Vector2 v2;
    Vector3 v3;
    Color color;
    Gradient gradient;
    Ref<GameObject> object;
    Ref<Transform> place;
    Ref<Probe> probe;
    std::vector<float> list;
    std::vector<Piece> pieces;
    Hook onPoke;
};

}  // namespace ts::test
