/*
 * Writes a small stage folder to the temporary directory, loads it for the camera and the picture,
 * then adds the sprites and lines in code. Their numbers come from the shared scene functions, so
 * both benchmarks draw the same layout. After construction only the sprites' rotations change,
 * through Turn(); running the frames is left to the caller.
 */
#pragma once
// The render benchmark's scene (bench/raw/BenchScene.h) made of the engine's components on a
// stage: `sprites` turned, scaled, tinted sprites of one picture and `lines` gradient lines.
// Turn() moves it on by a frame, as the raw program does.
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "BenchScene.h"
#include "content/Resources.h"
#include "content/StageLoader.h"
#include "core/Stage.h"
#include "render/LineRenderer.h"
#include "render/SpriteRenderer.h"

namespace bench {

class EngineScene {
public:
    EngineScene(ts::Stage& stage, int sprites, int lines) {
        ts::LoadStage(stage, Folder());
        std::shared_ptr<ts::Sprite> spot = ts::Resources::Of(stage)->Load<ts::Sprite>("Image/spot");
        Lcg rng;
        for (int i = 0; i < sprites; ++i) {
            const SpriteSpec s = SpriteAt(rng);
            ts::GameObject* go = stage.CreateObject("sprite");
            go->transform().setLocalPosition({s.x, s.y, 0});
            go->transform().setLocalScale({s.scale, s.scale, 1});
            auto* r = go->AddComponent<ts::SpriteRenderer>();
            r->sprite = spot;
            r->color = {s.r, s.g, s.b, s.a};
            // Later sprites cover earlier ones, as in the raw program's drawing loop.
            r->sortingOrder = i;
            // Only the starting angle is kept here; the first Turn() applies it with one step
            // added, just as the raw program turns before it draws.
            turning_.emplace_back(&go->transform(), s.degrees);
        }
        for (int i = 0; i < lines; ++i) {
            auto* line = stage.CreateObject("line")->AddComponent<ts::LineRenderer>();
            for (int k = 0; k < kLinePoints; ++k) {
                float x, y;
                LinePoint(i, lines, k, x, y);
                line->positions.push_back({x, y, 0});
            }
            line->startWidth = line->endWidth = kLineWidth;
            line->sortingOrder = sprites;
            // The end colours of the raw strips, whose green runs from 0.2 to 1 and blue from 1 to
            // 0.
            line->colorGradient.SetKeys({{{1, 0.2f, 1, 1}, 0}, {{1, 1, 0, 1}, 1}}, {{1, 0}, {1, 1}});
        }
    }
    void Turn() {
        for (auto& [t, degrees] : turning_) t->setLocalEulerAngles({0, 0, degrees += kTurnPerFrame});
    }

    // The scene's stage folder: its camera and its picture.
    static std::filesystem::path Folder() {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "toystage-render-bench";
        std::filesystem::create_directories(dir / "Image");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the stage is loaded. The background #101020 equals the raw program's clear colour 16,
        // 16, 32.
        std::ofstream(dir / "stage.json") << R"({ "objects": [ { "name": "Main Camera", "position": [0, 0, -10],
        "components": [{"type": "Camera", "orthographicSize": 5, "backgroundColor": "#101020"}] } ] })";
        SDL_Surface* picture = MakePicture();
        IMG_SavePNG(picture, (dir / "Image/spot.png").c_str());
        SDL_FreeSurface(picture);
        return dir;
    }

private:
    // Each sprite's transform with its running angle in degrees. The stage's objects own the
    // transforms, so Turn() may run only while they exist.
    std::vector<std::pair<ts::Transform*, float>> turning_;
};

}  // namespace bench
