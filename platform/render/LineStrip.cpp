#include "render/LineStrip.h"

#include <algorithm>
#include <cmath>

namespace ts {
namespace {

constexpr float kSame = 1e-6f;  // squared world units: points closer than this are one point

// A strip's vertices come in runs of one fraction along the line (a quad's two at each end, the
// next quad's first two, a whole fan), so the gradient is asked once a run, not once a vertex.
class LastColor {
public:
    Color At(const Gradient* gradient, float t) {
        if (!known_ || t != t_) {
            color_ = gradient ? gradient->Evaluate(t) : Color::white();
            t_ = t;
            known_ = true;
        }
        return color_;
    }

private:
    bool known_ = false;
    float t_ = 0;
    Color color_;
};

struct Segment {
    Vector3 a, b;  // ends
    float ta, tb;  // their fractions of the length
    Vector3 dir, side;
};

class Builder {
public:
    Builder(const LineStyle& s, std::vector<StripVertex>& v, std::vector<uint32_t>& i)
        : style_(s), vertices_(v), indices_(i), base_(uint32_t(v.size())) {}

    float Width(float t) const { return style_.startWidth + (style_.endWidth - style_.startWidth) * t; }

    uint32_t Vertex(Vector3 p, float t) {
        vertices_.push_back({p, color_.At(style_.gradient, t), t});
        return uint32_t(vertices_.size()) - 1 - base_;
    }
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        indices_.push_back(a + base_);  // three pushes cost less than one insert of three
        indices_.push_back(b + base_);
        indices_.push_back(c + base_);
    }

    void Quad(const Segment& s) {
        float ha = Width(s.ta) / 2, hb = Width(s.tb) / 2;
        uint32_t v0 = Vertex(s.a + s.side * ha, s.ta), v1 = Vertex(s.a - s.side * ha, s.ta);
        uint32_t v2 = Vertex(s.b - s.side * hb, s.tb), v3 = Vertex(s.b + s.side * hb, s.tb);
        Triangle(v0, v1, v2);
        Triangle(v0, v2, v3);
    }

    // A fan around `center` sweeping from direction `from` to `to` (unit vectors) in `steps`
    // triangles; `bulge` says which way to sweep when the two are opposite.
    void Arc(Vector3 center, Vector3 from, Vector3 to, Vector3 bulge, float radius, float t, int steps) {
        float cosAngle = std::clamp(Vector3::Dot(from, to), -1.f, 1.f);
        Vector3 across = cosAngle < -0.9999f ? bulge : (to - from * cosAngle).Normalized();
        float angle = std::acos(cosAngle);
        uint32_t mid = Vertex(center, t);
        uint32_t prev = Vertex(center + from * radius, t);
        for (int i = 1; i <= steps; ++i) {
            float a = angle * float(i) / float(steps);
            uint32_t next = Vertex(center + (from * std::cos(a) + across * std::sin(a)) * radius, t);
            Triangle(mid, prev, next);
            prev = next;
        }
    }

    void Corner(const Segment& in, const Segment& out, float t) {
        if (Vector3::Dot(in.dir, out.dir) > 0.9999f) return;  // straight on
        float outside = Vector3::Dot(out.dir, in.side) > 0 ? -1.f : 1.f;
        Arc(in.b, in.side * outside, out.side * outside, in.dir, Width(t) / 2, t, style_.cornerVertices + 1);
    }

private:
    const LineStyle& style_;
    std::vector<StripVertex>& vertices_;
    std::vector<uint32_t>& indices_;
    uint32_t base_;
    LastColor color_;
};

}  // namespace

void ExpandLine(std::span<const Vector3> points, const LineStyle& style, std::vector<StripVertex>& vertices,
                std::vector<uint32_t>& indices) {
    // Distinct consecutive points, and each one's distance along the line: kept between calls.
    thread_local std::vector<Vector3> pts;
    thread_local std::vector<float> along;
    thread_local std::vector<Segment> segs;
    pts.clear(), along.clear(), segs.clear();
    for (const Vector3& p : points) {
        if (!pts.empty() && (p - pts.back()).SqrMagnitude() < kSame) continue;
        along.push_back(pts.empty() ? 0.f : along.back() + Vector3::Distance(p, pts.back()));
        pts.push_back(p);
    }
    bool loop = style.loop && pts.size() > 2;
    if (loop && (pts.back() - pts.front()).SqrMagnitude() < kSame) {
        pts.pop_back();
        along.pop_back();
    }
    if (pts.size() < 2) return;
    float total = along.back() + (loop ? Vector3::Distance(pts.back(), pts.front()) : 0.f);

    size_t count = loop ? pts.size() : pts.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        size_t j = (i + 1) % pts.size();
        Segment s{pts[i], pts[j], along[i] / total, j == 0 ? 1.f : along[j] / total, {}, {}};
        s.dir = (s.b - s.a).Normalized();
        s.side = Vector3::Cross(style.facing, s.dir).Normalized();
        if (s.side.SqrMagnitude() < 0.5f) continue;  // runs along the view: no width to show
        segs.push_back(s);
    }
    if (segs.empty()) return;

    Builder b(style, vertices, indices);
    for (const Segment& s : segs) b.Quad(s);
    if (style.cornerVertices > 0) {
        for (size_t i = 0; i + 1 < segs.size(); ++i) b.Corner(segs[i], segs[i + 1], segs[i].tb);
        if (loop) b.Corner(segs.back(), segs.front(), 0.f);
    }
    if (style.capVertices > 0 && !loop) {
        const Segment& first = segs.front();
        const Segment& last = segs.back();
        b.Arc(first.a, first.side, -first.side, -first.dir, b.Width(first.ta) / 2, first.ta, style.capVertices + 1);
        b.Arc(last.b, last.side, -last.side, last.dir, b.Width(last.tb) / 2, last.tb, style.capVertices + 1);
    }
}

void RecolorLine(const Gradient* gradient, std::span<StripVertex> vertices) {
    LastColor color;
    for (StripVertex& v : vertices) v.color = color.At(gradient, v.along);
}

}  // namespace ts
