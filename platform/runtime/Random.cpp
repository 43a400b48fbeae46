/*
 * Draws numbers from one static generator state and shapes them into floats, integers and points.
 * Seeded spreads a 64-bit seed over the four state words, NextBits steps them once per draw, and
 * the other mappings build on it, so call order decides who gets which number.
 */
#include "runtime/Random.h"

#include <cmath>

namespace ts {
namespace {
// xoshiro128**: small state, fast, and the same sequence on every platform.
struct State {
    uint32_t s[4];
};
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
State Seeded(uint64_t seed) {
    // Each call advances seed, so a and b differ and the state is never all zero, which the
    // generator could not leave.
    uint64_t a = splitmix(seed), b = splitmix(seed);
    return {{uint32_t(a), uint32_t(a >> 32), uint32_t(b), uint32_t(b >> 32)}};
}
State& state() {
    static State st = Seeded(0x5eed);
    return st;
}
}  // namespace

void Random::Seed(uint64_t seed) { state() = Seeded(seed); }

uint32_t Random::NextBits() {
    uint32_t* s = state().s;
    uint32_t result = rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 11);
    return result;
}

float Random::value() {
    // 24 bits over 2^24 - 1 steps so that both 0 and 1 can come out.
    return float(NextBits() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

int Random::Range(int a, int b) {
    if (b <= a) return a;
    uint64_t span = uint64_t(int64_t(b) - int64_t(a));
    // Scales 32 bits to the span: for a = 0, b = 6, bits of 0x80000000 give 3.
    return int(int64_t(a) + int64_t((uint64_t(NextBits()) * span) >> 32));
}

Vector3 Random::insideUnitSphere() {
    // Points outside the sphere are redrawn to keep the density even, so the number of draws
    // varies.
    for (;;) {
        Vector3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (p.SqrMagnitude() <= 1.f) return p;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (Vector2::Dot(p, p) <= 1.f) return p;
    }
}

}  // namespace ts
