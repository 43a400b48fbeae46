#pragma once
// Voice lines: spoken by espeak-ng when it is installed, otherwise a tune of one tone per
// syllable, so that every line is heard for about as long as its words take to say.
#include <string>

#include "Recipe.h"
#include "Wav.h"

namespace assetgen {

struct Speech {
    Pcm pcm;
    bool spoken = false;  // by espeak-ng; false: tones
};

// Recipe: "text" (the words), "voice" (an espeak-ng voice, "en+m3"), "pitch" (0..99),
// "speed" (words per minute), "effect" ("robot" rings the voice like a device speaking).
Speech Speak(const Recipe& recipe);

// espeak-ng reading `text`, or false when it is not installed or fails. The words are one
// argument of the program, never read by a shell.
bool RunEspeak(const std::string& text, const std::string& voice, int pitch, int speed, Pcm& out);

}  // namespace assetgen
