#pragma once
#include <initializer_list>
#include <string_view>

#include "content/Asset.h"

namespace ts {

// A sound, decoded once by the backend and shared by every channel that plays it. A backend
// that mixes for real derives from it to keep the samples.
class AudioClip : public Asset {
public:
    static constexpr std::string_view kKind = "audio clip";
    static inline const std::initializer_list<std::string_view> kExtensions = {".wav", ".ogg", ".mp3"};
    static std::initializer_list<std::string_view> Extensions() { return kExtensions; }

    float length = 0;   // seconds; 0 when the decoder could not tell
    int channels = 0;   // 1 mono, 2 stereo
    int frequency = 0;  // samples per second per channel
};

}  // namespace ts
