#include "LineEffect.h"

#include <algorithm>
#include <exception>
#include <map>

#include "content/AssetField.h"
#include "core/Stage.h"
#include "reflect/TypeBuilder.h"
#include "runtime/Log.h"
#include "runtime/Random.h"

namespace ts {

const TypeInfo& LineEffect::StaticType() {
    static const TypeInfo t = TypeBuilder<LineEffect>("LineEffect")
                                  .RunsAtDesignTime()
                                  .Field("lineCount", &LineEffect::lineCount, Between(1, kMaxLines))
                                  .Field("minWidth", &LineEffect::minWidth, AtLeast(0.001))
                                  .Field("maxWidth", &LineEffect::maxWidth, AtLeast(0.001))
                                  .Field("minPathLength", &LineEffect::minPathLength, AtLeast(0.1))
                                  .Field("maxPathLength", &LineEffect::maxPathLength, AtLeast(0.1))
                                  .Field("flowSpeed", &LineEffect::flowSpeed)
                                  .Field("loop", &LineEffect::loop)
                                  .Field("loopCount", &LineEffect::loopCount, AtLeast(0))
                                  .Field("loopInterval", &LineEffect::loopInterval, AtLeast(0))
                                  .Field("regenerateOnLoop", &LineEffect::regenerateOnLoop)
                                  .Field("playOnStart", &LineEffect::playOnStart)
                                  .Field("colorRange", &LineEffect::colorRange)
                                  .Field("intensity", &LineEffect::intensity, Between(0, 8))
                                  .Field("sortingLayerName", &LineEffect::sortingLayerName)
                                  .Field("sortingOrder", &LineEffect::sortingOrder)
                                  .Field("lineMaterial", &LineEffect::lineMaterial)
                                  .Op("Play", &LineEffect::Play)
                                  .Op("Stop", &LineEffect::Stop)
                                  .Op("Regenerate", &LineEffect::Regenerate)
                                  .Command("Generate")
                                  .Reading("_playing", [](const LineEffect& e) { return e.isPlaying(); })
                                  .Reading("_lineCount", [](const LineEffect& e) { return int(e.lines().size()); })
                                  .Build();
    return t;
}
const TypeInfo& LineEffect::type() const { return StaticType(); }

LineEffect::LineEffect(const Defaults& d)
    : lineCount(d.lineCount),
      minWidth(d.minWidth),
      maxWidth(d.maxWidth),
      minPathLength(d.minPathLength),
      maxPathLength(d.maxPathLength),
      flowSpeed(d.flowSpeed),
      intensity(d.intensity) {
    colorRange.SetKeys(d.colors, {{1, 0}, {1, 1}});
}

void LineEffect::OnActivate() { Init(); }
void LineEffect::OnFrame() {
    if (stage().playing()) Tick();  // at design time nothing moves
}

void LineEffect::Init() {
    _lastTime = Now();
    if (_lines.empty()) Generate();
    if (playOnStart) Play();
}

double LineEffect::Now() const { return double(float(stage().clock().time())); }

void LineEffect::OnSettingsEdited() {
    Generate();
    Play();
}

void LineEffect::Generate() {
    try {
        GenerateUnsafe();
    } catch (const std::exception& e) {
        Log::Exception(type().name + ".Generate: " + e.what(), this);
    } catch (...) {
        Log::Exception(type().name + ".Generate: unknown failure", this);
    }
}

void LineEffect::GenerateUnsafe() {
    // Every child with a line renderer goes, whoever made it. Destroy is deferred while playing
    // (a second rebuild in the same frame simply asks again) and immediate at design time, hence
    // the walk from the last child.
    Transform& self = transform();
    for (size_t i = self.childCount(); i-- > 0;) {
        GameObject& child = self.GetChild(i)->gameObject();
        if (child.GetComponent<LineRenderer>()) stage().Destroy(&child);
    }
    _lines.clear();
    // Settings a stage file cannot give (they are held to their limits as it loads), but code
    // can: build what is safe to build, and say so once.
    int count = std::min(lineCount, kMaxLines);
    if (const char* reason = Unbuildable()) {
        Log::Warning(type().name + ": " + reason + "; no lines are built", this);
        count = 0;
    } else if (lineCount < 1) {
        Log::Warning(type().name + ": lineCount " + std::to_string(lineCount) + " builds no lines", this);
    } else if (lineCount > kMaxLines) {
        Log::Warning(type().name + ": lineCount " + std::to_string(lineCount) + " is above " +
                         std::to_string(kMaxLines) + "; " + std::to_string(kMaxLines) + " lines are built",
                     this);
    }
    BeginRebuild();
    for (int i = 0; i < count; ++i) {
        GameObject* go = stage().CreateObject("Line_" + std::to_string(i), &self);
        go->transient = true;  // built again at every start, so a saved stage never keeps them
        auto* lr = go->AddComponent<LineRenderer>();
        lr->useWorldSpace = false;  // the pattern follows this object's transform
        lr->sortingLayerName = sortingLayerName;
        lr->sortingOrder = sortingOrder;
        lr->sharedMaterial = lineMaterial ? lineMaterial : GetDefaultMaterial();
        StyleRenderer(*lr);
        float width = Random::Range(minWidth, maxWidth);
        lr->startWidth = lr->endWidth = width;
        std::unique_ptr<Line> l = MakeLine(i, *lr);
        l->lr = lr;
        // Room for the most keys a window needs, so that ticking never allocates.
        lr->colorGradient.colorKeys.reserve(2);
        lr->colorGradient.alphaKeys.reserve(5);
        SetInvisible(*l);
        _lines.push_back(std::move(l));
    }
}

Color LineEffect::DrawColor() const { return colorRange.Evaluate(Random::value()); }

void LineEffect::Play() {
    if (_lines.empty()) Generate();
    // Random negative heads stagger the lines, so that their windows arrive at different moments.
    for (const auto& line : _lines) {
        Line& l = *line;
        float s = loop ? Random::Range(0.f, HalfWidth(l) + 1) : Random::Range(0.f, 0.5f);
        l.head = -s;
        l.cycles = 0;
        l.wait = 0;
        SetInvisible(l);
    }
    _playing = true;
}

void LineEffect::Stop() {
    _playing = false;
    for (const auto& l : _lines) SetInvisible(*l);
}

void LineEffect::Tick() {
    if (!_playing) return;
    double now = Now();
    float dt = float(now - _lastTime);
    _lastTime = now;
    dt = std::min(dt, 0.1f);  // a long gap advances a head by at most 0.1 s worth
    const bool reversed = ReversedFlow();
    bool finished = true;
    for (size_t i = 0; i < _lines.size(); ++i) {
        PrefetchAhead(i);
        Line& l = *_lines[i];
        float limit = HalfWidth(l) + 1;
        if (l.wait > 0) {
            l.wait -= dt;
            finished = false;
            if (l.wait > 0) continue;
            l.head = 0;
        }
        l.head += dt * flowSpeed;
        if (l.head <= limit) {
            ApplyGradient(l, reversed);
            finished = false;
            continue;
        }
        // The pass is complete. A line past its last pass is hidden again on every later tick.
        if (!loop) {
            SetInvisible(l);
            continue;
        }
        ++l.cycles;
        if (loopCount >= 1 && l.cycles >= loopCount) {
            SetInvisible(l);
            continue;
        }
        if (regenerateOnLoop && !Unbuildable()) RegenerateLinePath(l);
        finished = false;
        if (loopInterval > 0) {
            l.head = limit;
            l.wait = loopInterval;
            SetInvisible(l);
            continue;
        }
        l.head -= limit;  // the overshoot carries over
        ApplyGradient(l, reversed);
    }
    if (finished) _playing = false;
}

void LineEffect::PrefetchAhead(size_t i) const {
    // A tick of many lines waits on memory, not arithmetic: each line's keys lie behind its record,
    // its renderer and the key buffers. Asking for them a few lines ahead keeps those loads in flight.
    const size_t n = _lines.size();
    if (i + 8 < n) __builtin_prefetch(_lines[i + 8].get());
    if (i + 4 < n)
        if (const LineRenderer* r = _lines[i + 4]->lr.get()) {
            __builtin_prefetch(r->colorGradient.colorKeys.data());
            __builtin_prefetch(r->colorGradient.alphaKeys.data());
        }
}

void LineEffect::ApplyGradient(Line& l, bool reversed) {
    float v = HalfWidth(l);
    float p = reversed ? 1 - l.head : l.head;
    if (v + p <= 0 || p - v >= 1) {  // the window lies wholly before or behind the line
        SetInvisible(l);
        return;
    }
    Color c{l.color.r * intensity, l.color.g * intensity, l.color.b * intensity, 1};
    AlphaKeys alphas = BuildAlphaKeys(p, p - v, p + v);
    SetKeys(l, c, alphas.view());
}

void LineEffect::SetInvisible(Line& l) {
    static constexpr GradientAlphaKey kClear[] = {{0, 0}, {0, 1}};
    SetKeys(l, l.color, kClear);
}

void LineEffect::SetKeys(Line& l, Color color, std::span<const GradientAlphaKey> alphas) {
    LineRenderer* r = l.lr.get();
    if (!r) return;  // a line whose object others destroyed stays out
    // Re-keyed in place, in time order as they come: no sort, and no allocation once the keys
    // have their room.
    Gradient& g = r->colorGradient;
    g.colorKeys.resize(2);
    g.colorKeys[0] = {color, 0};
    g.colorKeys[1] = {color, 1};
    g.alphaKeys.resize(alphas.size());
    for (size_t i = 0; i < alphas.size(); ++i) g.alphaKeys[i] = alphas[i];
}

LineEffect::AlphaKeys LineEffect::BuildAlphaKeys(float peak, float edge0, float edge1) {
    AlphaKeys out;
    auto add = [&out](float alpha, float time) { out.keys[out.count++] = GradientAlphaKey{alpha, time}; };
    float c = std::clamp(peak, 0.f, 1.f);  // only the peak's time is clamped
    float lo = std::min(edge0, edge1);
    float hi = std::max(edge0, edge1);
    if (lo > 0) {
        add(0, 0);
        add(0, lo);
    } else if (c > 0) {
        add(std::clamp((0 - lo) / std::max(c - lo, 0.00001f), 0.f, 1.f), 0);
    }
    add(1, c);
    if (hi < 1) {
        add(0, hi);
        add(0, 1);
    } else if (c < 1) {
        add(std::clamp(1 - (1 - c) / std::max(hi - c, 0.00001f), 0.f, 1.f), 1);
    }
    return out;
}

const std::shared_ptr<Material>& LineEffect::GetDefaultMaterial() const {
    // One per effect type, made on first need, shared by its instances and never released. It
    // has no resource path, so nothing saves it with a stage.
    static std::map<const TypeInfo*, std::shared_ptr<Material>> _defaultMat;
    std::shared_ptr<Material>& mat = _defaultMat[&type()];
    if (!mat) {
        const Shader* shader = Shader::Find("Sprites/Default");
        if (!shader) shader = Shader::Find("Legacy Shaders/Particles/Alpha Blended");
        mat = std::make_shared<Material>(shader ? *shader : Shader::UnlitAlphaBlended());
        mat->name = type().name + " default";
    }
    return mat;
}

}  // namespace ts
