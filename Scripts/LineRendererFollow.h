#pragma once
#include "core/Component.h"
#include "runtime/Ref.h"

namespace ts {

class LineRenderer;
class Transform;

// Keeps the two-point line of its object's line renderer stretched between two transforms,
// at design time too.
class LineRendererFollow : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    Ref<Transform> startPoint;  // "要跟随的两个 Transform"
    Ref<Transform> endPoint;

    void Initialize();  // finds the renderer and gives it two points
    void UpdateLine();

protected:
    void OnCreate() override { Initialize(); }
    void OnActivate() override { Initialize(); }
    void OnFrame() override { UpdateLine(); }
    void OnSettingsEdited() override;

private:
    Ref<LineRenderer> lineRenderer;
};

}  // namespace ts
