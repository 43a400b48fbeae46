#pragma once
// A playing stage on the null backend with a screen of a chosen size, and helpers to build
// cameras, sprites and UI in code. Shared by the render, UI and input tests.
#include <memory>
#include <string>

#include "backends/null/NullBackend.h"
#include "backends/null/NullInput.h"
#include "backends/null/NullRender.h"
#include "core/RectTransform.h"
#include "core/Stage.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "render/Sprite.h"
#include "runtime/Log.h"
#include "ui/Canvas.h"

namespace ts::test {

inline std::shared_ptr<Sprite> MakeSprite(int w, int h, Vector2 pivot = {0.5f, 0.5f}) {
    auto s = std::make_shared<Sprite>();
    s->pixelWidth = w;
    s->pixelHeight = h;
    s->pivot = pivot;
    return s;
}

struct TestScene {
    LogCapture log;
    Stage stage;

    explicit TestScene(int width = 1920, int height = 1080) {
        InstallNullBackend(stage);
        SetScreen(width, height);
    }

    void SetScreen(int width, int height) {
        Screen::Of(stage).width = width;
        Screen::Of(stage).height = height;
    }

    GameObject& Add(std::string name, GameObject* parent = nullptr, Vector3 position = {}) {
        GameObject* go = stage.CreateObject(std::move(name), parent ? &parent->transform() : nullptr);
        go->transform().setLocalPosition(position);
        return *go;
    }

    // A UI rectangle with centre anchors and pivot at `position` (canvas units from the parent's centre).
    GameObject& AddRect(std::string name, GameObject& parent, Vector2 position, Vector2 size) {
        GameObject* go = stage.CreateObject(std::move(name), &parent.transform(), true);
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.setSizeDelta(size);
        rt.setAnchoredPosition(position);
        return *go;
    }

    Camera& AddCamera(Vector3 position = {0, 0, -10}, float size = 5) {
        GameObject& go = Add("Main Camera", nullptr, position);
        go.tag = "MainCamera";
        auto* cam = go.AddComponent<Camera>();
        cam->orthographicSize = size;
        return *cam;
    }

    Canvas& AddCanvas(std::string name = "Canvas") {
        GameObject* go = stage.CreateObject(std::move(name), nullptr, true);
        return *go->AddComponent<Canvas>();
    }

    const DrawList& frame() const { return NullRenderOut::Of(stage)->last(); }
    NullPointer& pointer() { return NullPointer::Of(stage); }
    void Frame() { stage.Step(Stage::kFixedStep); }
};

}  // namespace ts::test
