#include "Music.h"

#include <algorithm>
#include <cmath>

#include "Oscillator.h"
#include "Random.h"
#include "Synth.h"

namespace assetgen {
namespace {

// One note: attack, exponential decay towards `sustain`, a release at its end.
void Note(std::vector<float>& out, double at, double seconds, float hz, float gain, Waveform wave, float sustain) {
    const auto start = size_t(at * kSampleRate), n = size_t(seconds * kSampleRate);
    const size_t release = std::min(n / 3, size_t(kSampleRate / 40));
    if (out.size() < start + n) out.resize(start + n, 0);
    float phase = 0, low = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / kSampleRate;
        float env = std::min(1.0f, t / 0.01f) * (sustain + (1 - sustain) * std::exp(-6 * t));
        if (i + release > n) env *= float(n - i) / float(release);
        phase += hz / kSampleRate;
        low += 0.35f * (Wave(wave, phase) - low);  // softens the edges of square and saw
        out[start + i] += gain * env * low;
    }
}

void Kick(std::vector<float>& out, double at, float gain) {
    const auto start = size_t(at * kSampleRate), n = size_t(0.25 * kSampleRate);
    if (out.size() < start + n) out.resize(start + n, 0);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / kSampleRate;
        phase += (50 + 110 * std::exp(-t * 30)) / kSampleRate;
        out[start + i] += gain * std::exp(-t * 14) * std::sin(kTau * phase);
    }
}

void Hiss(std::vector<float>& out, double at, double seconds, float gain, float brightness, Rng& rng) {
    const auto start = size_t(at * kSampleRate), n = size_t(seconds * kSampleRate);
    if (out.size() < start + n) out.resize(start + n, 0);
    float last = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / n, white = rng.Range(-1, 1);
        const float high = white - brightness * last;  // brightness near 1: only the hiss is left
        last = white;
        out[start + i] += gain * std::exp(-5 * t) * high;
    }
}

}  // namespace

Pcm Compose(const Recipe& recipe) {
    Rng rng(recipe.seed());
    const float seconds = recipe.Number("seconds", 40), tempo = recipe.Number("tempo", 110);
    const float root = recipe.Number("root", 220);
    if (seconds < 1 || seconds > 300 || tempo < 40 || tempo > 240 || root < 40 || root > 1000)
        recipe.Fail("", "\"seconds\" 1 to 300, \"tempo\" 40 to 240 and \"root\" 40 to 1000 Hz are expected");
    const bool minor = recipe.Text("mode", "major") == "minor";
    const std::vector<float> chords = recipe.Numbers("chords", {1, 5, 6, 4});
    for (float c : chords)
        if (c < 1 || c > 7 || c != std::floor(c)) recipe.Fail("/chords", "scale degrees 1 to 7 are expected");
    const Waveform lead = WaveformAt(recipe, "lead", Waveform::triangle);

    const int major[] = {0, 2, 4, 5, 7, 9, 11}, minorSteps[] = {0, 2, 3, 5, 7, 8, 10};
    const int* steps = minor ? minorSteps : major;
    // The scale's `degree`th note (0-based, any integer), in Hz.
    auto pitch = [&](int degree) {
        const int octave = int(std::floor(degree / 7.0)), inScale = degree - octave * 7;
        return root * std::exp2(float(octave * 12 + steps[inScale]) / 12);
    };

    Pcm pcm;
    pcm.rate = kSampleRate;
    std::vector<float>& out = pcm.samples;
    const double beat = 60.0 / tempo, bar = 4 * beat;
    const int bars = std::max(1, int(seconds / bar));
    // A two-bar tune, varied each time it comes back: eighth notes walking the scale, the
    // chord's own notes on the beats.
    std::vector<int> tune(16);
    int at = 7;
    for (int& d : tune) {
        at = std::clamp(at + int(rng.Range(-2.99f, 3.99f)), 3, 12);
        d = rng.Unit() < 0.18f ? -100 : at;  // -100: a rest
    }
    for (int b = 0; b < bars; ++b) {
        const double t0 = b * bar;
        const int chord = int(chords[size_t(b) % chords.size()]) - 1;
        for (int k : {0, 2, 4})  // the chord, held for the bar
            Note(out, t0, bar, pitch(chord + k), 0.09f, Waveform::saw, 0.6f);
        for (int q = 0; q < 4; ++q) {  // the bass on every beat, the root and its fifth
            Note(out, t0 + q * beat, beat * 0.9, pitch(chord + (q % 2 ? 4 : 0) - 7), 0.28f, Waveform::triangle, 0.4f);
            Hiss(out, t0 + q * beat + beat / 2, 0.05, 0.08f, 0.95f, rng);  // an off-beat hat
            if (q % 2 == 0)
                Kick(out, t0 + q * beat, 0.55f);
            else
                Hiss(out, t0 + q * beat, 0.18, 0.3f, 0.4f, rng);  // the snare
        }
        const bool intro = b < 2, outro = b >= bars - 1;
        if (intro || outro) continue;  // the melody comes in after two bars and rests in the last
        for (int e = 0; e < 8; ++e) {
            int d = tune[size_t((b % 2) * 8 + e)];
            if (d == -100) continue;
            if (e % 2 == 0) d += ((chord - d) % 2 + 2) % 2;  // onto a chord note on the beat
            if (b % 4 == 3 && rng.Unit() < 0.3f) d += rng.Unit() < 0.5f ? 1 : -1;  // now and then another turn
            Note(out, t0 + e * beat / 2, beat / 2 * 0.95, pitch(d), 0.22f, lead, 0.5f);
        }
    }
    out.resize(size_t(bars * bar * kSampleRate) + kSampleRate / 2, 0);  // the last note rings out
    // Fades in and out over a bar and a half, so a track that loops does not click.
    const size_t fade = std::min(out.size() / 4, size_t(bar * 1.5 * kSampleRate));
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
    Finish(pcm, 0.8f * recipe.Number("volume", 1));
    return pcm;
}

}  // namespace assetgen
