#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL_render.h>

#include "backends/sdl/SpriteTextures.h"
#include "backends/sdl/TextDrawer.h"
#include "backends/sdl/VideoTextures.h"
#include "render/RenderOut.h"

namespace ts {

struct AlignedQuad;

// Draws each frame's draw list with an SDL_Renderer: a window's (hardware or software) or a
// software renderer on a surface for headless runs, the same drawing either way. Upright
// rectangles of one colour are copies (opaque pictures unblended, and what an opaque
// full-screen picture covers left out); other geometry goes through SDL_RenderGeometry with
// per-vertex colours, one call for each run of items in a row that share a picture and a clip
// (a thousand rotated sprites of one picture are one call); text
// through SDL2_ttf, video pictures through streaming textures. On SDL's software renderer the
// triangles (turned, skewed or tinted sprites, lines, plain shapes) are filled by the span
// filler straight into the target's pixels instead, the same pixels SDL would give.
class SdlRenderOut : public RenderOut {
public:
    // `drawnInto`: a software renderer's own surface, for one not drawing into a window.
    explicit SdlRenderOut(SDL_Renderer* renderer, SDL_Surface* drawnInto = nullptr);

    void Present(const DrawList& list) override;

    // The next frame drawn is also written to this PNG file, before it is shown.
    void CaptureNextFrame(std::filesystem::path file);
    // Headless, a frame that nobody looks at need not be drawn: only frames captured or tapped are (the
    // stage's logic, its draw list and its sound are the same either way).
    void DrawOnlyCaptured(bool on) { onlyCaptured_ = on; }
    // Files that could not be written, each also logged as an error.
    const std::vector<std::string>& failedCaptures() const { return failedCaptures_; }

    // Every frame drawn from now on, before it is shown, as rows of `width` BGRA pixels from the
    // top, tightly packed (bytes blue, green, red, alpha: the software renderer's own order, read
    // back without a conversion). The tap may take the pixels by swapping the vector for another
    // (of any size): a recording keeps the frame without a copy.
    void OutputSize(int& width, int& height) const { SDL_GetRendererOutputSize(renderer_, &width, &height); }
    using FrameTap = std::function<void(std::vector<uint8_t>& bgra, int width, int height)>;
    void TapFrames(FrameTap tap) { frameTap_ = std::move(tap); }

    // Drawn over every frame after the stage's list, until set again (null: nothing): the
    // host's own panels (app/OverlayPanel.h). It must live while it is set.
    void SetOverlay(const DrawList* overlay) { overlay_ = overlay; }

    // The renderer lost its textures (a device reset): make them again as they are needed.
    void LostTextures();
    void SceneUnloaded() override { LostTextures(); }
    Fonts& fonts() { return text_.fonts(); }
    // Sprite, text and video textures held now.
    // Bytes of sprites' textures kept beyond those drawn lately (SpriteTextures).
    void SetTextureBudget(size_t bytes) { sprites_.SetBudget(bytes); }
    size_t textureCount() const { return sprites_.size() + text_.size() + videos_.size(); }
    size_t videoTexturesMade() const { return videos_.made(); }
    // Off: SDL fills every triangle itself (the peer the benchmark and the tests compare with).
    void FillSpans(bool on) { fillSpans_ = on; }

private:
    void Draw(const DrawList& list, size_t first);  // its items from `first` on
    size_t FirstShown(const DrawList& list);        // the first item not hidden under an opaque one
    void AddGeometry(const DrawList& list, const DrawItem& item);
    bool FilledSpans(const DrawList& list, const DrawItem& item, SpriteTextures::Texture picture);
    SDL_Surface* SoftwareTarget() const;  // the software renderer's pixels, else null
    void Copy(Vector2 screen, const AlignedQuad& quad, SpriteTextures::Texture picture);
    void Flush();  // draws the geometry gathered so far
    void ClipTo(const DrawList& list, const DrawItem& item);
    void Capture();
    void EndFrame();  // the caches' end of a frame

    SDL_Renderer* renderer_;
    SpriteTextures sprites_;
    TextDrawer text_;
    VideoTextures videos_;
    std::vector<SDL_Vertex> vertices_;  // the run of geometry being gathered
    std::vector<int> indices_;
    SDL_Texture* texture_ = nullptr;  // its picture
    // SDL's software renderer blends an untextured triangle through a temporary surface as big
    // as its bounds, made and freed for each one; a textured triangle it blends in place. So
    // there, plain colours are drawn through a white picture.
    bool whitePlainColours_ = false;
    bool software_ = false;
    SDL_Surface* drawnInto_;
    bool fillSpans_ = true;
    std::unique_ptr<SDL_Texture, void (*)(SDL_Texture*)> white_{nullptr, SDL_DestroyTexture};
    SDL_Texture* White();
    // On Mesa's software OpenGL: hands what has been drawn to its threads now (else null). Each
    // hand-over costs its threads a pass over the tiles drawn on, so it comes once what they were
    // given fills kHandOverScreens screens; SDL's queue goes to the driver every kSubmitVertices
    // vertices in between.
    void (*glFlush_)() = nullptr;
    void HandOver();  // draws what is gathered and hands it to Mesa's threads
    static constexpr double kHandOverScreens = 16;
    static constexpr size_t kSubmitVertices = 16384;
    double unflushedPixels_ = 0;    // covered by what was drawn since the last hand-over
    size_t unflushedVertices_ = 0;  // since SDL's queue last went to the driver
    bool clipping_ = false;
    SDL_Rect clip_{};
    std::vector<std::filesystem::path> captures_;
    bool onlyCaptured_ = false;
    std::vector<std::string> failedCaptures_;
    FrameTap frameTap_;
    const DrawList* overlay_ = nullptr;
    std::vector<uint8_t> tapped_;  // the tapped frame's pixels, or what the tap gave back
};

}  // namespace ts
