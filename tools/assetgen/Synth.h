#pragma once
// Effect sounds from layered recipes: pitch sweeps, steady hums, filtered noise bursts and bell
// chimes.
#include "Recipe.h"
#include "Wav.h"

namespace assetgen {

inline constexpr int kSampleRate = 44100;  // samples per second

// A sound recipe is one layer (its own "kind") or a list of "layers". Every layer has "at"
// (seconds), "seconds", "gain", and "repeat" / "every" (seconds) to play it several times.
//   sweep: "from", "to" (Hz), "wave" (sine, square, saw, triangle), "wobble" [Hz, semitones]
//   hum: a steady tone under a sequence, as a sweep's pitch, with "fade" [in, out] (seconds),
//        "level" [start, end], "pulse" [Hz, depth 0 to 1] and "cutoff" (Hz)
//   noise: "cutoff" [start Hz, end Hz]
//   chime: "notes" [Hz, ...], "spacing" (seconds between notes)
// Left-out pitches are drawn from the resource path, so no two paths sound alike.
Pcm Synthesize(const Recipe& recipe);

// Peak at `peak`, with 5 ms fades at both ends against clicks.
void Finish(Pcm& pcm, float peak);

}  // namespace assetgen
