#pragma once
// Background music for the demo's music panel: a melody over chords, a bass line and a beat.
#include "Recipe.h"
#include "Wav.h"

namespace assetgen {

// A music recipe: "seconds" (the track's length), "tempo" (beats a minute), "root" (Hz of
// the key's first note), "mode" ("major" or "minor"), "chords" (the scale degrees of one
// chord a bar, 1 to 7, in a cycle) and "lead" (the melody's wave: sine, square, saw,
// triangle). The melody is drawn from the resource path: each track has its own tune.
Pcm Compose(const Recipe& recipe);

}  // namespace assetgen
