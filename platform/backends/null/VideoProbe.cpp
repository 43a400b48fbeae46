/*
 * Builds a VideoClip from a file's headers: the extension picks the reader, and the picture size
 * must pass a check before a clip is made. Failure returns null with the reason in error.
 */
#include "backends/null/VideoProbe.h"

#include <algorithm>
#include <cctype>

#include "content/PictureLimits.h"
#include "runtime/Log.h"

namespace ts {

std::shared_ptr<VideoClip> ProbeVideo(const std::filesystem::path& file, std::string& error) {
    BinaryFile f(file);
    if (!f.ok()) {
        error = "cannot be opened";
        return nullptr;
    }
    std::string ext = file.extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    VideoHeader h;
    bool ok = false;
    if (ext == ".mp4" || ext == ".mov")
        ok = ReadMp4Header(f, h, error);
    else if (ext == ".webm" || ext == ".mkv")
        ok = ReadMatroskaHeader(f, h, error);
    else
        error = "not a video file extension (.mp4, .webm, .mkv, .mov)";
    // Replaces error with the size check's answer; an empty string means no problem, so the next
    // line tests both.
    if (ok) error = PictureSizeProblem(h.width, h.height);
    if (!ok || !error.empty()) return nullptr;
    // An unknown length only warns, and the clip is still returned.
    if (!h.lengthKnown)
        Log::Warning(file.string() + ": the length of this video is not in its headers; it counts as 0 s");
    auto clip = std::make_shared<VideoClip>();
    clip->file = file;
    clip->length = float(h.length);
    clip->width = h.width;
    clip->height = h.height;
    clip->frameRate = float(h.frameRate);
    clip->hasSound = h.hasSound;
    return clip;
}

}  // namespace ts
