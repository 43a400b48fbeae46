/*
 * Makes a voice line by running espeak-ng and decoding the WAV it prints, or by humming a tone for
 * each syllable when that fails. Speak reads and limits the recipe's values, tries RunEspeak,
 * falls back to Tones, then applies the effect and sets the loudness. Both sources fill the same
 * Pcm, so the later steps do not care which one was used.
 */
#include "Voice.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "Oscillator.h"
#include "Synth.h"

extern char** environ;

namespace assetgen {
namespace {

// Counts runs of vowels, y included: "banana" has 3, "queue" 1, and "hmm" is raised to 1 so that
// every word is heard.
int Syllables(const std::string& word) {
    int count = 0;
    bool inVowel = false;
    for (char c : word) {
        // strchr also finds the closing zero of its string, so a zero character is ruled out
        // first.
        bool vowel = c && std::strchr("aeiouyAEIOUY", c);
        if (vowel && !inVowel) ++count;
        inVowel = vowel;
    }
    return std::max(1, count);
}

// A vowel-like buzz (a few harmonics under a soft formant) for each syllable, rising at a
// question and at an exclamation.
Pcm Tones(const std::string& text, int pitch, int speed) {
    Pcm pcm;
    pcm.rate = kSampleRate;
    // Pitch 50 gives 185 Hz. On the next line, speed 160 gives about 0.16 s a syllable; the floor
    // of 60 keeps the division away from 0.
    const float base = 110 + pitch * 1.5f;
    const float syllable = 60.0f / std::max(60, speed) * 0.42f;  // seconds
    bool rising = text.find_first_of("?!") != std::string::npos;
    std::vector<std::string> words;
    std::string word;
    // The added space closes the last word. Any character that is not a letter or digit splits, so
    // "don't" counts as two words.
    for (char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)))
            word += c;
        else if (!word.empty())
            words.push_back(word), word.clear();
    }
    int total = 0;
    for (const auto& w : words) total += Syllables(w);
    int index = 0;
    for (const auto& w : words) {
        for (int s = 0; s < Syllables(w); ++s, ++index) {
            // Runs from 0 at the first syllable to 1 at the last, where the pitch has reached
            // about 1.35 times its base when rising and 0.85 otherwise, besides a small sway. A
            // lone syllable stays at 0, which avoids dividing by 0.
            float progress = total > 1 ? float(index) / (total - 1) : 0;
            float f = base * (1 + 0.12f * std::sin(index * 2.1f)) *
                      (rising ? 1 + 0.35f * progress * progress : 1 - 0.15f * progress);
            size_t n = size_t(syllable * pcm.rate);
            for (size_t i = 0; i < n; ++i) {
                float t = float(i) / n, time = float(i) / pcm.rate, v = 0;
                for (int h = 1; h <= 6; ++h)
                    v += std::sin(kTau * f * h * time) / (h * (1 + std::fabs(h * f - 700) / 500));
                // The half sine brings each syllable to about 0 at both ends, so that syllables
                // join without clicks.
                pcm.samples.push_back(v * std::sin(std::numbers::pi_v<float> * t));
            }
        }
        pcm.samples.resize(pcm.samples.size() + size_t(syllable * 0.5f * pcm.rate), 0);
    }
    return pcm;
}

// Swings the gain between 0.4 and 1, 55 times a second.
void Robot(Pcm& pcm) {
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] *= 0.7f + 0.3f * std::sin(kTau * 55.0f * float(i) / pcm.rate);
}

}  // namespace

bool RunEspeak(const std::string& text, const std::string& voice, int pitch, int speed, Pcm& out) {
    int pipeFds[2];
    // Close-on-exec, so that programs started by other threads at the same time do not hold
    // the pipe open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 is not close-on-exec, so it stays open in the new program while the
    // pipe's own ends close.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string p = std::to_string(pitch), s = std::to_string(speed);
    // The "--" ends the options, so text that begins with a dash is still read as words.
    std::vector<std::string> args = {"espeak-ng", "-v", voice, "-p", p, "-s", s, "--stdout", "--", text};
    std::vector<char*> argv;
    // These pointers lead into `args`, which must stay unchanged until the program is started.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds the writing end open, the read loop below would never see the end
    // of the output.
    close(pipeFds[1]);
    std::string bytes;
    if (spawned == 0) {
        char buffer[1 << 15];
        // Read to the end before waiting: a child whose pipe is full blocks until somebody reads,
        // and waiting first could hang both.
        for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            bytes.append(buffer, size_t(got));
        }
    }
    close(pipeFds[0]);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Output counts only after a normal exit with status 0, and it must decode to at least one
    // sample.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && DecodeWav(bytes, out) && !out.samples.empty();
}

Speech Speak(const Recipe& recipe) {
    std::string text = recipe.Text("text", "");
    if (text.empty()) recipe.Fail("/text", "a voice line needs its words");
    int pitch = std::clamp(recipe.Integer("pitch", 50), 0, 99),
        speed = std::clamp(recipe.Integer("speed", 160), 80, 400);
    Speech speech;
    speech.spoken = RunEspeak(text, recipe.Text("voice", "en"), pitch, speed, speech.pcm);
    // Replaces the whole Pcm, so nothing a failed attempt left in it remains.
    if (!speech.spoken) speech.pcm = Tones(text, pitch, speed);
    if (recipe.Text("effect", "") == "robot") Robot(speech.pcm);
    // A tenth of a second of silence, added first so that the fade in Finish does not touch the
    // last word. It is also all there is when the text has no letters or digits.
    speech.pcm.samples.resize(speech.pcm.samples.size() + speech.pcm.rate / 10, 0);
    Finish(speech.pcm, 0.89f);
    return speech;
}

}  // namespace assetgen
