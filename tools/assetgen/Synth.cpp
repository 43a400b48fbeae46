/*
 * Builds a sound by adding layers into one growing buffer of mono samples. Synthesize walks the
 * recipe's layers in order, AddLayer finds the function for a layer's kind and makes room, and
 * that function adds its wave to what is there. One random generator, seeded by the recipe, runs
 * through it all, so the order of draws is part of the result: an added, dropped or moved draw
 * changes what follows. Finish sets the loudness last.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

#include "Oscillator.h"
#include "Random.h"

namespace assetgen {
namespace {

// One layer's samples: `out` holds `n` of them from its start, `seconds` long.
struct Layer {
    const Recipe& recipe;
    // Points into the shared buffer and holds until that buffer next grows. The kinds add to it
    // with +=, so overlapping layers mix.
    float* out;
    size_t n;
    float seconds, gain, detune;
    Rng& rng;
};

// A pitch gliding from `from` to `to` (Hz) over the layer, with "wobble" [rate in Hz, depth in
// semitones] around it.
struct Glide {
    float from, to, rate, depth;
    // `t` is the share of the layer gone by, from 0 towards 1, and `time` is in seconds. The glide
    // moves by equal ratios: from 200 to 800 Hz it passes 400 at t = 0.5. A depth of 12 swings an
    // octave each way.
    float At(float t, float time) const {
        return from * std::pow(to / from, t) * std::exp2(depth / 12 * std::sin(kTau * rate * time));
    }
};

// Both ends must be above 0 because At raises their ratio to a power. Detuning both by one factor
// keeps the interval between them.
Glide GlideOf(const Layer& l, float from, float to) {
    if (from <= 0 || to <= 0) l.recipe.Fail("", "pitches are above 0 Hz");
    std::vector<float> wobble = l.recipe.Numbers("wobble", {0, 0});
    if (wobble.size() != 2) l.recipe.Fail("/wobble", "[rate in Hz, depth in semitones] is expected");
    return {from * l.detune, to * l.detune, wobble[0], wobble[1]};
}

// `shape` words the expected form for the error. An upper limit is left to the caller, as with the
// pulse depth in Hum.
std::pair<float, float> PairAt(const Recipe& r, const char* key, std::pair<float, float> fallback, const char* shape) {
    std::vector<float> v = r.Numbers(key, {fallback.first, fallback.second});
    if (v.size() != 2 || v[0] < 0 || v[1] < 0) r.Fail(std::string("/") + key, std::string(shape) + " is expected");
    return {v[0], v[1]};
}

void Sweep(const Layer& l) {
    // The fallback is drawn even when the recipe gives the key, so writing a pitch into a recipe
    // leaves the later draws where they were.
    const float from = l.recipe.Number("from", l.rng.Range(180, 700));
    const float to = l.recipe.Number("to", from * l.rng.Range(1.6f, 3.2f));
    const Waveform shape = WaveformAt(l.recipe, "wave", l.rng.Unit() < 0.5f ? Waveform::square : Waveform::saw);
    const Glide pitch = GlideOf(l, from, to);
    float phase = 0;
    for (size_t i = 0; i < l.n; ++i) {
        float t = float(i) / l.n, time = float(i) / kSampleRate;
        // Phase is summed in turns, 441 Hz adding 0.01 a sample, so that the wave stays continuous
        // while the pitch moves.
        phase += pitch.At(t, time) / kSampleRate;
        // Rises over 8 ms and falls to 0 at the layer's end; halfway through, about 0.38 is left.
        float env = std::min(1.0f, time / 0.008f) * std::pow(1 - t, 1.4f);
        l.out[i] += l.gain * env * Wave(shape, phase);
    }
}

// The steady tone of a device at work, under a sequence that runs: it fades in and out ("fade"
// [in, out] seconds), goes from "level" [start, end] (charging, or dying down), throbs at
// "pulse" [rate in Hz, depth 0 to 1] and is softened by a low-pass at "cutoff" Hz.
void Hum(const Layer& l) {
    const float from = l.recipe.Number("from", l.rng.Range(90, 180));
    const Glide pitch = GlideOf(l, from, l.recipe.Number("to", from));
    const Waveform shape = WaveformAt(l.recipe, "wave", Waveform::saw);
    const auto [fadeIn, fadeOut] = PairAt(l.recipe, "fade", {0.15f, 0.4f}, "[in, out] in seconds");
    const auto [startLevel, endLevel] = PairAt(l.recipe, "level", {1, 1}, "[start, end], 0 or more");
    const auto [pulseRate, pulseDepth] = PairAt(l.recipe, "pulse", {0, 0}, "[rate in Hz, depth 0 to 1]");
    const float cutoff = l.recipe.Number("cutoff", 1500);
    if (cutoff <= 0 || pulseDepth > 1) l.recipe.Fail("", "a hum's cutoff is above 0 Hz and its pulse 0 to 1 deep");
    // The share of the gap to its input that the low-pass closes at each sample, about 0.19 at
    // 1500 Hz. Two stages in a row cut more steeply than one.
    const float k = 1 - std::exp(-kTau * cutoff / kSampleRate);
    float phase = 0, low = 0, low2 = 0;
    for (size_t i = 0; i < l.n; ++i) {
        float t = float(i) / l.n, time = float(i) / kSampleRate, left = l.seconds - time;
        phase += pitch.At(t, time) / kSampleRate;
        low += k * (Wave(shape, phase) - low);
        low2 += k * (low - low2);
        // The smallest value wins, so fades longer than the layer still meet: with the default
        // fades over 0.4 s the peak is about 0.73, near 0.11 s. A fade of 0 counts as 1, which
        // avoids dividing by it.
        float fade = std::min({1.0f, fadeIn > 0 ? time / fadeIn : 1, fadeOut > 0 ? left / fadeOut : 1});
        // Starts at 1 and dips to 1 - depth, so a depth of 0.5 swings between 1 and 0.5.
        float throb = 1 - pulseDepth * 0.5f * (1 - std::cos(kTau * pulseRate * time));
        l.out[i] += l.gain * fade * throb * (startLevel + (endLevel - startLevel) * t) * low2;
    }
}

void Noise(const Layer& l) {
    std::vector<float> cutoff = l.recipe.Numbers("cutoff", {l.rng.Range(3000, 9000), l.rng.Range(150, 600)});
    if (cutoff.size() != 2 || cutoff[0] <= 0 || cutoff[1] <= 0)
        l.recipe.Fail("/cutoff", "[start Hz, end Hz], both above 0, is expected");
    float low = 0, low2 = 0;
    for (size_t i = 0; i < l.n; ++i) {
        float t = float(i) / l.n, time = float(i) / kSampleRate;
        // Moves by equal ratios: from 8000 to 500 Hz it passes 2000 halfway. The filter's share
        // has to be worked out anew for each sample because of it.
        float fc = cutoff[0] * std::pow(cutoff[1] / cutoff[0], t);
        float k = 1 - std::exp(-kTau * fc / kSampleRate);  // one-pole low-pass, twice
        // One draw a sample, so a longer noise layer shifts the draws of the layers after it.
        low += k * (l.rng.Range(-1, 1) - low);
        low2 += k * (low - low2);
        float env = std::min(1.0f, time / 0.003f) * std::exp(-4.5f * t);
        l.out[i] += l.gain * 2.2f * env * low2;
    }
}

void Chime(const Layer& l) {
    float root = l.rng.Range(440, 880) * l.detune;
    std::vector<float> notes = l.recipe.Numbers("notes", {root, root * 1.26f, root * 1.5f, root * 2});
    float spacing = l.recipe.Number("spacing", 0.09f);
    // Inharmonic partials of a small bell, each dying away faster than the one below.
    const float partials[][3] = {{1, 1, 3}, {2.01f, 0.45f, 5}, {2.76f, 0.3f, 7}, {5.4f, 0.15f, 11}};
    for (size_t k = 0; k < notes.size(); ++k) {
        // Notes ring over each other up to the layer's end; one that would start past the end adds
        // nothing.
        size_t from = size_t(k * spacing * kSampleRate);
        for (size_t i = from; i < l.n; ++i) {
            // The columns of a partial are its ratio to the note, its loudness and its decay. The
            // lowest falls to e^-3, about 0.05, over the layer's length.
            float time = float(i - from) / kSampleRate, v = 0;
            for (const auto& p : partials)
                v += p[1] * std::exp(-p[2] * time / l.seconds) * std::sin(kTau * notes[k] * l.detune * p[0] * time);
            l.out[i] += l.gain * 0.5f * std::min(1.0f, time / 0.002f) * v;
        }
    }
}

// The kinds of layer, by name; a new kind is one function and one line here.
constexpr std::pair<std::string_view, void (*)(const Layer&)> kKinds[] = {
    {"sweep", Sweep}, {"hum", Hum}, {"noise", Noise}, {"chime", Chime}};

// Adds one layer, played once, starting at sample `start`.
void AddLayer(const Recipe& layer, std::vector<float>& out, size_t start, Rng& rng, float detune) {
    const std::string kind = layer.kind();
    const auto* found =
        std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.first == kind; });
    if (found == std::end(kKinds)) layer.Fail("/kind", "'" + kind + "' is not a sound: sweep, hum, noise or chime");
    const float seconds = layer.Number("seconds", kind == "chime" ? 1.2f : 0.4f);
    const size_t n = size_t(seconds * kSampleRate);
    // Grow before taking the pointer below, since resizing can move the samples. A gap before
    // `start` becomes silence.
    if (out.size() < start + n) out.resize(start + n, 0);
    found->second(Layer{layer, out.data() + start, n, seconds, layer.Number("gain", 0.8f), detune, rng});
}

}  // namespace

void Finish(Pcm& pcm, float peak) {
    float top = 0;
    for (float s : pcm.samples) top = std::max(top, std::fabs(s));
    // Silence has no peak to divide by and is left alone. In a sound of one layer this scaling
    // cancels the layer's gain; gains matter between layers.
    if (top > 0)
        for (float& s : pcm.samples) s *= peak / top;
    // 220 samples at 44100 Hz, but at most half the sound, so that the two ramps do not overlap.
    const size_t fade = std::min(pcm.samples.size() / 2, size_t(pcm.rate / 200));
    for (size_t i = 0; i < fade; ++i) {
        float g = float(i) / fade;
        pcm.samples[i] *= g;
        pcm.samples[pcm.samples.size() - 1 - i] *= g;
    }
}

Pcm Synthesize(const Recipe& recipe) {
    Rng rng(recipe.seed());
    // Drawn once, so that all layers are shifted by the same factor, up to 3% either way.
    const float detune = rng.Range(0.97f, 1.03f);
    Pcm pcm;
    pcm.rate = kSampleRate;
    auto play = [&](const Recipe& layer) {
        int repeat = layer.Integer("repeat", 1);
        float every = layer.Number("every", 0.25f), at = layer.Number("at", 0);
        if (repeat < 1 || at < 0 || every < 0) layer.Fail("", "\"at\", \"every\" and \"repeat\" count forwards");
        // Each repeat draws its left-out values anew from the same generator. With "at" 0.5,
        // "every" 0.25 and "repeat" 3 they start at 0.5, 0.75 and 1 s.
        for (int r = 0; r < repeat; ++r)
            AddLayer(layer, pcm.samples, size_t((at + r * every) * kSampleRate), rng, detune);
    };
    if (size_t layers = recipe.Count("layers")) {
        for (size_t i = 0; i < layers; ++i) play(recipe.Part("layers", i));
    } else {
        play(recipe);
    }
    // This comes before Finish so that the closing fade falls on the silence and not on the sound.
    pcm.samples.resize(pcm.samples.size() + kSampleRate / 20, 0);  // a breath of silence after the tail
    Finish(pcm, 0.89f * recipe.Number("volume", 1));
    return pcm;
}

}  // namespace assetgen
