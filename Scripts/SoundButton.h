#pragma once
#include <memory>
#include <vector>

#include "audio/AudioSource.h"

namespace ts {

using AudioClips = std::vector<std::shared_ptr<AudioClip>>;

// The sound button, as the hero and the card play it: the channel is cut, then the next clip of
// `open` (device open) or of `closed` plays once. Each list keeps its own place and wraps; an
// empty one plays nothing.
inline void PlaySoundButton(AudioSource& channel, bool deviceOpen, const AudioClips& closed, int& closedIndex,
                            const AudioClips& open, int& openIndex) {
    channel.Stop();
    const AudioClips& clips = deviceOpen ? open : closed;
    int& index = deviceOpen ? openIndex : closedIndex;
    if (clips.empty()) return;
    if (index < 0 || size_t(index) >= clips.size()) index = 0;
    channel.PlayOneShot(clips[size_t(index)], 1);
    index = size_t(index) + 1 >= clips.size() ? 0 : index + 1;
}

}  // namespace ts
