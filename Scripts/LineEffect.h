#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Component.h"
#include "math/Color.h"
#include "math/Gradient.h"
#include "render/LineRenderer.h"
#include "render/Material.h"

namespace ts {

// The playback skeleton of the procedural line effects: builds `lineCount` children "Line_0",
// "Line_1", ... each with a line renderer, then runs a bright window along every line, pass
// after pass, under the loop rules. An effect adds its settings, its path generator and what
// each line keeps besides the shared record. A rebuild draws everything anew but keeps the
// children it made before and their records, so that once warmed it takes nothing from the heap.
//
// Runs at design time too, where no frame ticks: there activation and an edit of the settings
// build the lines, which stay invisible until the stage plays.
class LineEffect : public Component {
public:
    const TypeInfo& type() const override;
    static const TypeInfo& StaticType();

    // Settings every effect has; each effect gives its own defaults for those down to colorRange.
    int lineCount;
    float minWidth, maxWidth;            // local units, constant along a line
    float minPathLength, maxPathLength;  // local units
    float flowSpeed;                     // fractions of the path per second of game time
    float intensity;                     // times R, G, B while the window shows; above 1 glows
    Gradient colorRange;                 // a line's colour is this at a random value
    bool loop = true;
    int loopCount = 0;       // passes per line while looping; 0: unlimited
    float loopInterval = 0;  // seconds of pause between two passes of a line
    bool regenerateOnLoop = true;
    bool playOnStart = true;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    std::shared_ptr<Material> lineMaterial;  // null: the effect type's default material

    // Restagger and animate the lines, building them first when there are none.
    void Play();
    // Stop animating and hide every line; lines and paths remain.
    void Stop();
    // Rebuild every line, each as if new; leaves playing as it is (the lines start together
    // from head 0).
    void Regenerate() { Generate(); }
    // The rebuild. A failure inside it is logged as an exception with this component as the
    // context, never passed on; the lines built before it remain.
    void Generate();
    // The most lines one effect builds, whatever lineCount says.
    static constexpr int kMaxLines = 4096;

    // One line: its renderer, whose gradient draws the window, and where the window is.
    struct Line {
        virtual ~Line() = default;
        Ref<LineRenderer> lr;
        Color color;         // drawn once, when the line is made
        float head = 0;      // the window's peak as a fraction of the path: < 0 arriving, > 1 leaving
        int32_t cycles = 0;  // passes completed since the last Play
        float wait = 0;      // seconds of pause before the next pass
    };
    std::span<const std::unique_ptr<Line>> lines() const { return {_lines.data(), _built}; }
    bool isPlaying() const { return _playing; }

    // Alpha along a line for a window peaking at `peak` with edges `edge0` and `edge1` (fractions
    // of the path): linear up to 1 at the peak and down again, cut off at the line's ends. Two to
    // five keys, in time order.
    struct AlphaKeys {
        std::array<GradientAlphaKey, 5> keys;
        size_t count = 0;
        std::span<const GradientAlphaKey> view() const& { return {keys.data(), count}; }
        std::span<const GradientAlphaKey> view() const&& = delete;  // would outlive the keys
    };
    static AlphaKeys BuildAlphaKeys(float peak, float edge0, float edge1);

protected:
    struct Defaults {
        int lineCount;
        float minWidth, maxWidth, minPathLength, maxPathLength, flowSpeed, intensity;
        std::vector<GradientColorKey> colors;  // of colorRange, opaque from end to end
    };
    explicit LineEffect(const Defaults& d);

    void OnActivate() override;
    void OnFrame() override;
    void OnSettingsEdited() override;  // rebuild, then play

    // What each effect adds, called in this order by a rebuild: once before the lines...
    virtual void BeginRebuild() {}
    // ...then per line, after its width draw: the effect's draws and path (given to `lr`), the
    // colour (DrawColor) where the effect draws it, and the effect's extras, into `l`, a record
    // NewLine made, fresh or from an earlier rebuild.
    virtual void MakeLine(int index, LineRenderer& lr, Line& l) = 0;
    virtual std::unique_ptr<Line> NewLine() const { return std::make_unique<Line>(); }
    // A new path for a line whose pass completed, when regenerateOnLoop asks for one.
    virtual void RegenerateLinePath(Line& l) = 0;
    virtual void StyleRenderer(LineRenderer& lr) const = 0;  // caps, corners, alignment
    virtual float HalfWidth(const Line& l) const = 0;        // v: half the window, fraction of the path
    virtual bool ReversedFlow() const = 0;                   // the window runs from the last point back
    // Why the settings cannot make a path (a static text), or null. Only code can set such
    // values; a rebuild then builds no lines and a pass end keeps the line's path.
    virtual const char* Unbuildable() const { return nullptr; }

    Color DrawColor() const;

private:
    void Init();
    double Now() const;  // scaled game time, a 32-bit float value widened
    void GenerateUnsafe();
    bool Reusable(size_t i) const;
    void DropFrom(size_t i);
    LineRenderer& RendererFor(size_t i, bool moveLast);
    void Tick();
    void PrefetchAhead(size_t i) const;
    void ApplyGradient(Line& l, bool reversed);
    void SetInvisible(Line& l);
    void SetKeys(Line& l, Color color, std::span<const GradientAlphaKey> alphas);
    const std::shared_ptr<Material>& GetDefaultMaterial() const;

    // Entry i draws child "Line_<i>"; the first _built are the lines, a failed rebuild may keep
    // one more, whose renderer draws nothing.
    std::vector<std::unique_ptr<Line>> _lines;
    size_t _built = 0;
    bool _playing = false;
    double _lastTime = 0;  // seconds of game time at the last tick or activation
};

}  // namespace ts
