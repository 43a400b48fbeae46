/*
 * Keeps the list of playing voices and sums them into 16-bit stereo. The frame thread starts,
 * changes and feeds voices while Mix may run on another thread, so the voice list is touched under
 * the mutex, and the slow decoding in Start, Seek and Feed is done outside it. Mix advances the
 * voices and removes those that end, after which their ids are simply not found. For streamed
 * voices, Feed has to run regularly so that Mix finds decoded samples.
 */
#include "backends/sdl/VoiceMixer.h"

#include <algorithm>
#include <cmath>

#include "backends/sdl/PcmClip.h"
#include "backends/sdl/SoundStream.h"
#include "runtime/Log.h"

namespace ts {
namespace {
// Negative times count as 0, so positions made from them stay inside the clip.
int64_t FramesOf(double seconds) { return int64_t(std::llround(std::max(seconds, 0.0) * kMixRate)); }
}  // namespace

VoiceMixer::VoiceMixer() : limiter_(kMixRate) {}

VoiceMixer::Voice* VoiceMixer::Find(VoiceId id) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices_.end() ? nullptr : &*it;
}

const VoiceMixer::Voice* VoiceMixer::Find(VoiceId id) const { return const_cast<VoiceMixer*>(this)->Find(id); }

VoiceId VoiceMixer::Start(const VoiceStart& s) {
    // Decoded here, on the frame thread, before any voice of the mixing thread reads it.
    const auto* pcm = dynamic_cast<const PcmClip*>(s.clip.get());
    if (pcm) pcm->Decode();
    int64_t frames = pcm ? pcm->frames() : FramesOf(s.clip->length);
    std::shared_ptr<SoundStream> stream;
    if (auto streamed = std::dynamic_pointer_cast<const StreamClip>(s.clip)) {
        std::string error;
        stream = SoundStream::Open(streamed, s.offset, error);
        if (!stream) {
            if (!streamed->failureReported) Log::Error(streamed->file.string() + ": cannot be decoded: " + error);
            streamed->failureReported = true;
            // With no stream and no frames, the voice still gets an id, and the first mix that
            // finds it unpaused removes it.
            frames = 0;
        }
    }
    std::lock_guard lock(mutex_);
    // An offset past the end is cut to the clip's length: the first mix then ends the voice, or
    // wraps it to the start if it loops.
    voices_.push_back({nextId_, s.clip, pcm, std::move(stream), frames, std::min(FramesOf(s.offset), frames), s.volume,
                       s.loop, false, false});
    // Feed adds at most one element per voice while holding the lock; with the room made here it
    // does not allocate while the mixing thread waits.
    feeding_.reserve(voices_.size());
    return nextId_++;
}

void VoiceMixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void VoiceMixer::Pause(VoiceId id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->paused = true;
}

void VoiceMixer::Resume(VoiceId id) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->paused = false;
}

void VoiceMixer::SetVolume(VoiceId id, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* v = Find(id)) v->volume = volume;
}

void VoiceMixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard lock(mutex_);
    Voice* v = Find(id);
    if (!v) return;
    v->loop = loop;
    // A stream gets the loop flag through Fill, ahead of what is heard, so it must be told when
    // looping ends. Turning it on needs no call: the next Feed passes the new flag.
    if (v->stream && !loop) v->stream->StopLooping();
}

void VoiceMixer::Seek(VoiceId id, double seconds) {
    std::shared_ptr<SoundStream> stream;
    bool loop = false;
    {
        std::lock_guard lock(mutex_);
        Voice* v = Find(id);
        if (!v) return;
        v->position = std::min(FramesOf(seconds), v->frames);
        if (!v->stream) return;
        v->stream->Restart(double(v->position) / kMixRate);
        // The shared pointer keeps the stream alive if Mix removes the voice while Fill runs
        // without the lock.
        stream = v->stream;
        loop = v->loop;
    }
    stream->Fill(loop, SoundStream::kFirst);  // at once: the mix would otherwise wait for the next frame
}

void VoiceMixer::Feed() {
    {
        std::lock_guard lock(mutex_);
        for (const Voice& v : voices_)
            if (v.stream) feeding_.emplace_back(v.stream, v.loop);
    }
    // Decoded outside the lock: the sound device's thread mixes meanwhile.
    for (auto& [stream, loop] : feeding_) stream->Fill(loop);
    feeding_.clear();  // a stopped voice's stream ends here, not at the next frame
}

double VoiceMixer::Position(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    return v ? double(v->position) / kMixRate : 0;
}

VoiceState VoiceMixer::State(VoiceId id) const {
    std::lock_guard lock(mutex_);
    const Voice* v = Find(id);
    // Ended voices are erased, so an unknown id reads as ended; Stop has the same effect.
    if (!v) return VoiceState::ended;
    return v->paused ? VoiceState::paused : VoiceState::playing;
}

void VoiceMixer::OnFirstMix(std::function<void(VoiceId)> told) {
    std::lock_guard lock(mutex_);
    firstMix_ = std::move(told);
}

size_t VoiceMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void VoiceMixer::Mix(int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    sum_.assign(size_t(frames) * kMixChannels, 0.0f);
    std::erase_if(voices_, [&](Voice& v) {
        if (v.paused) return false;
        // Called with mutex_ held, which is not recursive: a callback that calls back into this
        // mixer would deadlock.
        if (!v.mixed && firstMix_) firstMix_(v.id);
        v.mixed = true;
        if (v.stream) {
            bool ended = false;
            v.stream->MixInto(sum_.data(), frames, v.volume, v.position, ended);
            return ended;
        }
        // One pass per stretch up to the clip's end. A looping clip of 100 frames at position 90,
        // mixed for 256, takes 10, 100, 100 and 46 frames and stops at position 46.
        for (int done = 0; done < frames;) {
            if (v.position >= v.frames) {
                // The zero check also ends looping voices: an empty clip would give n = 0 and this
                // loop would not finish.
                if (!v.loop || v.frames == 0) return true;
                v.position = 0;
            }
            int n = int(std::min<int64_t>(frames - done, v.frames - v.position));
            if (v.pcm) {
                const int16_t* src = v.pcm->samples.data() + v.position * v.pcm->sampleChannels;
                float* dst = sum_.data() + size_t(done) * kMixChannels;
                if (v.pcm->sampleChannels == 1)
                    for (int i = 0; i < n; ++i) {
                        const float s = float(src[i]) * v.volume;
                        dst[2 * i] += s;
                        dst[2 * i + 1] += s;
                    }
                else
                    for (int i = 0; i < n * kMixChannels; ++i) dst[i] += float(src[i]) * v.volume;
            }
            v.position += n;
            done += n;
        }
        // A voice that finishes exactly with this buffer is removed now, not at the next mix, so
        // State reports it ended at once.
        return !v.loop && v.position >= v.frames;
    });
    limiter_.Process(sum_.data(), size_t(frames), kMixChannels, 32768.0f);
    // Samples keep their 16-bit scale as floats. A sum of 32767.6 rounds to 32768, which does not
    // fit int16_t, hence the clamp after rounding.
    for (size_t i = 0; i < sum_.size(); ++i) out[i] = int16_t(std::clamp(std::lround(sum_[i]), -32768L, 32767L));
}

}  // namespace ts
