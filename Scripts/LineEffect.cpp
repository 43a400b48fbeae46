#include "LineEffect.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <string_view>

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
    if (lines().empty()) Generate();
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

namespace {

// "Line_<i>", written into `room` so that naming a kept line costs no allocation.
std::string_view LineName(size_t i, std::array<char, 32>& room) {
    constexpr std::string_view prefix = "Line_";
    std::copy(prefix.begin(), prefix.end(), room.begin());
    char* end = std::to_chars(room.data() + prefix.size(), room.data() + room.size(), i).ptr;
    return {room.data(), size_t(end - room.data())};
}

// i in a name "Line_<i>", or SIZE_MAX.
size_t LineIndex(std::string_view name) {
    constexpr std::string_view prefix = "Line_";
    if (!name.starts_with(prefix)) return SIZE_MAX;
    size_t i = 0;
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data() + prefix.size(), end, i);
    return ec == std::errc() && ptr == end ? i : SIZE_MAX;
}

}  // namespace

void LineEffect::GenerateUnsafe() {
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
    const size_t n = size_t(std::max(count, 0));
    _built = 0;
    for (size_t i = 0; i < std::min(n, _lines.size()); ++i)
        if (!Reusable(i)) _lines[i]->lr = {};
    DropFrom(n);
    // Every other child with a line renderer goes, whoever made it. Destroy is deferred while
    // playing and immediate at design time, hence the walk from the last child.
    Transform& self = transform();
    for (size_t i = self.childCount(); i-- > 0;) {
        GameObject& child = self.GetChild(i)->gameObject();
        const LineRenderer* lr = child.GetComponent<LineRenderer>();
        if (!lr) continue;
        const size_t k = LineIndex(child.name);
        if (k >= _lines.size() || _lines[k]->lr.get() != lr) stage().Destroy(&child);
    }
    // New lines come after every other child, in order. Kept ones that already do stay put.
    bool moveLast = false;
    const auto& children = self.children();
    const size_t tail = children.size() - std::min(children.size(), _lines.size());
    for (size_t i = 0; i < _lines.size() && !moveLast; ++i) {
        const LineRenderer* lr = _lines[i]->lr.get();
        moveLast = !lr || tail + i >= children.size() || children[tail + i] != &lr->transform();
    }
    BeginRebuild();
    _lines.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (i == _lines.size()) _lines.push_back(NewLine());
        Line& l = *_lines[i];
        LineRenderer& lr = RendererFor(i, moveLast);
        lr.useWorldSpace = false;  // the pattern follows this object's transform
        lr.sortingLayerName = sortingLayerName;
        lr.sortingOrder = sortingOrder;
        lr.sharedMaterial = lineMaterial ? lineMaterial : GetDefaultMaterial();
        StyleRenderer(lr);
        float width = Random::Range(minWidth, maxWidth);
        lr.startWidth = lr.endWidth = width;
        l.head = 0;
        l.cycles = 0;
        l.wait = 0;
        try {
            MakeLine(int(i), lr, l);
        } catch (...) {
            lr.positions.clear();  // the failed line's object stays, drawing nothing
            DropFrom(i + 1);
            throw;
        }
        // Room for the most keys a window needs, so that ticking never allocates.
        lr.colorGradient.colorKeys.reserve(2);
        lr.colorGradient.alphaKeys.reserve(5);
        SetInvisible(l);
        _built = i + 1;
    }
}

bool LineEffect::Reusable(size_t i) const {
    // Not when others destroyed, moved or renamed its object: a new one takes its place.
    const LineRenderer* lr = _lines[i]->lr.get();
    if (!lr) return false;
    const GameObject& go = lr->gameObject();
    std::array<char, 32> room;
    return lr->transform().parent() == &transform() && !go.destroyPending() && go.name == LineName(i, room);
}

void LineEffect::DropFrom(size_t i) {
    for (size_t j = i; j < _lines.size(); ++j)
        if (LineRenderer* lr = _lines[j]->lr.get(); lr && lr->transform().parent() == &transform())
            stage().Destroy(&lr->gameObject());
    if (i < _lines.size()) _lines.resize(i);
}

LineRenderer& LineEffect::RendererFor(size_t i, bool moveLast) {
    Line& l = *_lines[i];
    std::array<char, 32> room;
    LineRenderer* lr = l.lr.get();
    if (!lr) {
        GameObject* go = stage().CreateObject(std::string(LineName(i, room)), &transform());
        go->transient = true;  // built again at every start, so a saved stage never keeps them
        lr = go->AddComponent<LineRenderer>();
        l.lr = lr;
        return *lr;
    }
    // A kept line as a new one would be, in all this effect does not set itself.
    GameObject& go = lr->gameObject();
    Transform& t = go.transform();
    if (moveLast) t.SetSiblingIndex(transform().childCount());
    if (!go.activeSelf()) go.SetActive(true);
    t.setLocalPosition({});
    t.setLocalRotation(Quaternion::identity());
    t.setLocalScale({1, 1, 1});
    if (!lr->enabled) lr->enabled = true;
    lr->loop = false;
    lr->widthMultiplier = 1;
    lr->numCornerVertices = 0;
    lr->alignment = LineAlignment::View;
    return *lr;
}

Color LineEffect::DrawColor() const { return colorRange.Evaluate(Random::value()); }

void LineEffect::Play() {
    if (lines().empty()) Generate();
    // Random negative heads stagger the lines, so that their windows arrive at different moments.
    for (const auto& line : lines()) {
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
    for (const auto& l : lines()) SetInvisible(*l);
}

void LineEffect::Tick() {
    if (!_playing) return;
    double now = Now();
    float dt = float(now - _lastTime);
    _lastTime = now;
    dt = std::min(dt, 0.1f);  // a long gap advances a head by at most 0.1 s worth
    const bool reversed = ReversedFlow();
    bool finished = true;
    for (size_t i = 0; i < _built; ++i) {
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
    const size_t n = _built;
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
