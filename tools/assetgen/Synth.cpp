#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "Oscillator.h"
#include "Random.h"

namespace assetgen {
namespace {

// Adds one layer, played once, starting at sample `start`.
void AddLayer(const Recipe& layer, std::vector<float>& out, size_t start, Rng& rng, float detune) {
    const std::string kind = layer.kind();
    const float seconds = layer.Number("seconds", kind == "chime" ? 1.2f : 0.4f);
    const float gain = layer.Number("gain", 0.8f);
    const size_t n = size_t(seconds * kSampleRate);
    if (out.size() < start + n) out.resize(start + n, 0);

    if (kind == "sweep") {
        float from = layer.Number("from", rng.Range(180, 700)) * detune;
        float to = layer.Number("to", from * rng.Range(1.6f, 3.2f)) * detune;
        const Waveform shape = WaveformAt(layer, "wave", rng.Unit() < 0.5f ? Waveform::square : Waveform::saw);
        if (from <= 0 || to <= 0) layer.Fail("", "a sweep's pitches are above 0 Hz");
        std::vector<float> wobble = layer.Numbers("wobble", {0, 0});
        if (wobble.size() != 2) layer.Fail("/wobble", "[rate in Hz, depth in semitones] is expected");
        float phase = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / n, time = float(i) / kSampleRate;
            float f = from * std::pow(to / from, t) * std::exp2(wobble[1] / 12 * std::sin(kTau * wobble[0] * time));
            phase += f / kSampleRate;
            float env = std::min(1.0f, time / 0.008f) * std::pow(1 - t, 1.4f);
            out[start + i] += gain * env * Wave(shape, phase);
        }
    } else if (kind == "noise") {
        std::vector<float> cutoff = layer.Numbers("cutoff", {rng.Range(3000, 9000), rng.Range(150, 600)});
        if (cutoff.size() != 2 || cutoff[0] <= 0 || cutoff[1] <= 0)
            layer.Fail("/cutoff", "[start Hz, end Hz], both above 0, is expected");
        float low = 0, low2 = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = float(i) / n, time = float(i) / kSampleRate;
            float fc = cutoff[0] * std::pow(cutoff[1] / cutoff[0], t);
            float k = 1 - std::exp(-kTau * fc / kSampleRate);  // one-pole low-pass, twice
            low += k * (rng.Range(-1, 1) - low);
            low2 += k * (low - low2);
            float env = std::min(1.0f, time / 0.003f) * std::exp(-4.5f * t);
            out[start + i] += gain * 2.2f * env * low2;
        }
    } else if (kind == "chime") {
        float root = rng.Range(440, 880) * detune;
        std::vector<float> notes = layer.Numbers("notes", {root, root * 1.26f, root * 1.5f, root * 2});
        float spacing = layer.Number("spacing", 0.09f);
        // Inharmonic partials of a small bell, each dying away faster than the one below.
        const float partials[][3] = {{1, 1, 3}, {2.01f, 0.45f, 5}, {2.76f, 0.3f, 7}, {5.4f, 0.15f, 11}};
        for (size_t k = 0; k < notes.size(); ++k) {
            size_t from = size_t(k * spacing * kSampleRate);
            for (size_t i = from; i < n; ++i) {
                float time = float(i - from) / kSampleRate, v = 0;
                for (const auto& p : partials)
                    v += p[1] * std::exp(-p[2] * time / seconds) * std::sin(kTau * notes[k] * detune * p[0] * time);
                out[start + i] += gain * 0.5f * std::min(1.0f, time / 0.002f) * v;
            }
        }
    } else {
        layer.Fail("/kind", "'" + kind + "' is not a sound: sweep, noise or chime");
    }
}

}  // namespace

void Finish(Pcm& pcm, float peak) {
    float top = 0;
    for (float s : pcm.samples) top = std::max(top, std::fabs(s));
    if (top > 0)
        for (float& s : pcm.samples) s *= peak / top;
    const size_t fade = std::min(pcm.samples.size() / 2, size_t(pcm.rate / 200));
    for (size_t i = 0; i < fade; ++i) {
        float g = float(i) / fade;
        pcm.samples[i] *= g;
        pcm.samples[pcm.samples.size() - 1 - i] *= g;
    }
}

Pcm Synthesize(const Recipe& recipe) {
    Rng rng(recipe.seed());
    const float detune = rng.Range(0.97f, 1.03f);
    Pcm pcm;
    pcm.rate = kSampleRate;
    auto play = [&](const Recipe& layer) {
        int repeat = layer.Integer("repeat", 1);
        float every = layer.Number("every", 0.25f), at = layer.Number("at", 0);
        if (repeat < 1 || at < 0 || every < 0) layer.Fail("", "\"at\", \"every\" and \"repeat\" count forwards");
        for (int r = 0; r < repeat; ++r)
            AddLayer(layer, pcm.samples, size_t((at + r * every) * kSampleRate), rng, detune);
    };
    if (size_t layers = recipe.Count("layers")) {
        for (size_t i = 0; i < layers; ++i) play(recipe.Part("layers", i));
    } else {
        play(recipe);
    }
    pcm.samples.resize(pcm.samples.size() + kSampleRate / 20, 0);  // a breath of silence after the tail
    Finish(pcm, 0.89f * recipe.Number("volume", 1));
    return pcm;
}

}  // namespace assetgen
