/*
 * Plays voices without making sound: a voice is an entry in voices_ whose position moves on by the
 * unscaled frame time, and what happens to it is copied into log_ with the frame count and time.
 * The mixer calls look a voice up by id, change it and then record it, so an event shows the state
 * after the change. A voice leaves the list when it is stopped or reaches its end; calls with its
 * id then do nothing, or answer ended and 0.
 */
#include "backends/null/NullAudio.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioSystem.h"
#include "backends/null/AudioProbe.h"
#include "content/Resources.h"
#include "core/Stage.h"

namespace ts {
namespace {
// Frame steps add up in binary fractions: a clip of exactly 1 s ends after 60 steps of 1/60 s.
constexpr double kEndSlack = 1e-6;  // seconds
}  // namespace

NullAudio* NullAudio::Of(const Stage& stage) {
    AudioSystem* a = AudioSystem::Of(stage);
    return a ? dynamic_cast<NullAudio*>(&a->mixer()) : nullptr;
}

// The pointer holds only until voices_ next grows or loses an entry, so callers use it at once and
// do not keep it.
NullAudio::Voice* NullAudio::Find(VoiceId id) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices_.end() ? nullptr : &*it;
}

const NullAudio::Voice* NullAudio::Find(VoiceId id) const { return const_cast<NullAudio*>(this)->Find(id); }

void NullAudio::Record(AudioEvent::Kind kind, const Voice& v) {
    log_.push_back(
        {kind, clock_.frameCount(), clock_.unscaledTime(), v.id, v.clipLabel, v.channel, v.volume, v.position, v.loop});
}

void NullAudio::Forget(VoiceId id) {
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

VoiceId NullAudio::Start(const VoiceStart& s) {
    std::string label = s.clip->resourcePath.empty() ? s.clip->name : s.clip->resourcePath;
    // Ids count up and are not reused, so the id of an ended voice can't reach a newer one. The
    // braces follow the field order of Voice; the last value is paused.
    voices_.push_back({nextId_++, s.clip, std::move(label), std::string(s.channel), s.offset, s.volume, s.loop, false});
    Record(AudioEvent::Kind::start, voices_.back());
    return voices_.back().id;
}

void NullAudio::Stop(VoiceId id) {
    if (Voice* v = Find(id)) {
        // Recorded first, because Forget destroys the voice that v points to.
        Record(AudioEvent::Kind::stop, *v);
        Forget(id);
    }
}

void NullAudio::Pause(VoiceId id) {
    // Pausing a paused voice leaves no second event; Resume mirrors this.
    if (Voice* v = Find(id); v && !v->paused) {
        v->paused = true;
        Record(AudioEvent::Kind::pause, *v);
    }
}

void NullAudio::Resume(VoiceId id) {
    if (Voice* v = Find(id); v && v->paused) {
        v->paused = false;
        Record(AudioEvent::Kind::resume, *v);
    }
}

void NullAudio::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) {
        v->volume = volume;
        Record(AudioEvent::Kind::volume, *v);
    }
}

void NullAudio::SetLoop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) {
        v->loop = loop;
        Record(AudioEvent::Kind::loop, *v);
    }
}

void NullAudio::Seek(VoiceId id, double seconds) {
    if (Voice* v = Find(id)) {
        // Taken as given, without clamping: a position past the end is settled by the next
        // Advance, which ends or wraps the voice.
        v->position = seconds;
        Record(AudioEvent::Kind::seek, *v);
    }
}

double NullAudio::Position(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->position : 0;
}

VoiceState NullAudio::State(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v) return VoiceState::ended;
    return v->paused ? VoiceState::paused : VoiceState::playing;
}

void NullAudio::Advance(double seconds) {
    // Ended ids are gathered and erased after the loop, since erasing inside it would invalidate
    // the iteration.
    std::vector<VoiceId> ended;
    for (Voice& v : voices_) {
        if (v.paused) continue;
        double length = v.clip->length;
        v.position += seconds;
        if (v.position + kEndSlack < length) continue;
        // A looping clip of length 0 is ended like any other, as fmod by 0 gives NaN.
        if (v.loop && length > 0) {
            // The overshoot is kept: at length 2, position 2.05 becomes 0.05. A position of
            // 1.9999999 gets here through the slack and fmod leaves it unchanged, so the next line
            // sets it to 0.
            v.position = std::fmod(v.position, length);
            if (v.position + kEndSlack >= length) v.position = 0;
            continue;
        }
        v.position = length;
        Record(AudioEvent::Kind::end, v);
        ended.push_back(v.id);
    }
    for (VoiceId id : ended) Forget(id);
}

std::vector<AudioEvent> NullAudio::Events(AudioEvent::Kind kind, std::string_view clip,
                                          std::string_view channel) const {
    std::vector<AudioEvent> out;
    for (const AudioEvent& e : log_) {
        if (e.kind != kind || (!channel.empty() && e.channel != channel)) continue;
        // The record keeps the label only; a name filter matches the label's last part.
        std::string_view label = e.clip;
        // 'sfx/hit' gives 'hit'. Without a slash rfind returns npos, and npos + 1 wraps to 0, so
        // the stem is the whole label.
        std::string_view stem = label.substr(label.rfind('/') + 1);
        if (clip.empty() || label == clip || stem == clip) out.push_back(e);
    }
    return out;
}

size_t NullAudio::StartCount(std::string_view clip, std::string_view channel) const {
    return Events(AudioEvent::Kind::start, clip, channel).size();
}

bool NullAudio::WasStarted(std::string_view clip, std::string_view channel, float volume) const {
    for (const AudioEvent& e : Events(AudioEvent::Kind::start, clip, channel))
        if (std::fabs(e.volume - volume) <= 1e-3f) return true;
    return false;
}

// The pointers lead into voices_ and go stale once a voice starts, stops or ends.
std::vector<const NullAudio::Voice*> NullAudio::Sounding(std::string_view channel) const {
    std::vector<const Voice*> out;
    for (const Voice& v : voices_)
        if (!v.paused && (channel.empty() || v.channel == channel)) out.push_back(&v);
    return out;
}

void InstallNullAudio(Stage& stage) {
    // An audio system already on the stage is kept, and a second call can't add a second frame
    // step that would advance voices twice.
    if (AudioSystem::Of(stage)) return;
    auto owned = std::make_unique<NullAudio>(stage.clock());
    // Taken before the move empties owned; the frame step below needs the mixer to stay alive as
    // long as it can run.
    NullAudio* mixer = owned.get();
    AudioSystem::Install(stage, std::move(owned));
    stage.OnPhase(FramePhase::input, [mixer, &stage] { mixer->Advance(stage.clock().unscaledDeltaTime()); });
    Resources::Install(stage).SetDecoder<AudioClip>(ProbeAudio);
}

}  // namespace ts
