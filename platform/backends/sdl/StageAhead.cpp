#include "backends/sdl/StageAhead.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "backends/null/AudioProbe.h"
#include "backends/null/ImageHeader.h"
#include "backends/sdl/AudioDecode.h"
#include "backends/sdl/FfmpegDecoder.h"
#include "backends/sdl/FileSprite.h"
#include "backends/sdl/FrameHeap.h"
#include "backends/sdl/KeptBlocks.h"
#include "backends/sdl/PcmClip.h"
#include "backends/sdl/SoundStream.h"
#include "content/Resources.h"

namespace ts {
namespace {
namespace fs = std::filesystem;

struct PictureFile {
    fs::path file;
    int64_t pixels;
};

// The smallest first: buttons, panels and captions show the moment they are pressed for and
// decode in a fraction of the time of a background, which shows after a sound or a video has
// begun; more of them are ready sooner, and name order is kept among those of one size.
void AddPictures(DecodeAhead::Files& files, std::vector<PictureFile> pictures) {
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const PictureFile& a, const PictureFile& b) { return a.pixels < b.pixels; });
    for (const PictureFile& p : pictures)
        files.emplace_back(p.file.string(), [file = p.file] {
            std::unique_ptr<PicturePixels> pixels = DecodePicture(file);
            if (pixels->surface) {
                PutByBlockFor(pixels->surface);
                WarmRoomFor(pixels->surface);
            }
            return pixels;
        });
}

void AddSound(DecodeAhead::Files& files, const fs::path& file) {
    files.emplace_back(file.string(), [file]() -> std::unique_ptr<DecodeAhead::Decoded> {
        if (!DecodesAhead(file)) return nullptr;
        return DecodeSound(file);
    });
}

void AddVideo(DecodeAhead::Files& files, const fs::path& file) {
    files.emplace_back(file.string(), [file] { return ProbeVideoAhead(file); });
}

bool Extended(const fs::path& file, std::initializer_list<std::string_view> extensions) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// On one of the threads: the clips that sounds the stage's components name as they run
// ("Audio/take") load as, found and their headers read here, so that the first play of one
// goes to no file. Only those whose header gives a length: the decoder logs about the others.
void MakeSoundLoads(LoadsAhead& loads, const ResourceRoot& root, const std::vector<fs::path>& sounds) {
    for (const fs::path& file : sounds) {
        AudioHeader header;
        std::string error;
        if (!ReadAudioHeader(file, header, error) || !header.lengthKnown || header.length <= 0) continue;
        fs::path name = file.lexically_relative(root.folder());
        name.replace_extension();
        if (root.Resolve(name.generic_string(), AudioClip::Extensions()) == file)  // not another file of that name
            loads.Make<AudioClip>(name.generic_string());
    }
}

// On one of the threads: the files under the stage's folder, in name order, that stay inside it
// (links are followed only there): short WAV sounds and the opening of long sounds, then the
// videos' probes, then pictures whose header reads within the size limits, the smallest first.
void AddFolder(DecodeAhead& ahead, const ResourceRoot& root, DecodeAhead::Files loadedPictures,
               const std::shared_ptr<LoadsAhead>& loads) {
    std::vector<fs::path> found;
    for (const std::string& name : root.Files()) found.push_back(root.folder() / name);
    std::sort(found.begin(), found.end());
    DecodeAhead::Files sounds, videos;
    std::vector<PictureFile> pictures;
    std::vector<fs::path> clips;
    for (const fs::path& f : found) {
        const std::optional<fs::path> file = root.Resolve(f.lexically_relative(root.folder()).generic_string());
        if (!file) continue;
        ImageSize size;
        std::string error;
        if (Extended(*file, Sprite::Extensions())) {
            if (ReadImageSize(*file, size, error)) pictures.push_back({*file, int64_t(size.width) * size.height});
        } else if (Extended(*file, VideoClip::Extensions())) {
            AddVideo(videos, *file);
        } else if (DecodesAhead(*file)) {
            AddSound(sounds, *file);
            clips.push_back(*file);
        } else if (Extended(*file, AudioClip::Extensions()) && StreamsAhead(*file)) {
            for (auto& opening : OpenSoundAhead(*file, 0)) sounds.push_back(std::move(opening));
            clips.push_back(*file);
        }
    }
    if (loads) ahead.Post([loads, root, clips] { MakeSoundLoads(*loads, root, clips); });
    ahead.Add(std::move(sounds));
    ahead.Add(std::move(videos));
    ahead.Add(std::move(loadedPictures));
    DecodeAhead::Files folderPictures;
    AddPictures(folderPictures, std::move(pictures));
    ahead.Add(std::move(folderPictures));
}

}  // namespace

void DecodeStageAhead(DecodeAhead& ahead, const Resources& resources) {
    // Sounds first: they are small, and nearly every press plays one.
    DecodeAhead::Files sounds, pictures;
    std::vector<PictureFile> undecoded;
    resources.ForEachLoaded([&](const Asset& asset) {
        // Those the first frame decoded are there to keep the folder's look from adding them.
        if (const auto* sprite = dynamic_cast<const FileSprite*>(&asset)) {
            if (sprite->decoded())
                pictures.emplace_back(sprite->file().string(), nullptr);
            else
                undecoded.push_back({sprite->file(), int64_t(sprite->pixelWidth) * sprite->pixelHeight});
        } else if (const auto* clip = dynamic_cast<const PcmClip*>(&asset); clip && !clip->file().empty()) {
            if (clip->decoded())
                sounds.emplace_back(clip->file().string(), nullptr);
            else
                AddSound(sounds, clip->file());
        } else if (const auto* stream = dynamic_cast<const StreamClip*>(&asset)) {
            for (auto& opening : OpenSoundAhead(stream->file, stream->plays)) sounds.push_back(std::move(opening));
        } else if (const auto* video = dynamic_cast<const VideoClip*>(&asset)) {
            sounds.emplace_back(video->file.string(), nullptr);  // probed as it loaded
        }
    });
    ahead.Add(std::move(sounds));
    AddPictures(pictures, std::move(undecoded));
    // The folder's sounds and videos before the pictures: a press plays a sound at once, a
    // video only after a sound has begun, and pictures show later still.
    if (const ResourceRoot* root = resources.root())
        ahead.Post([&ahead, folder = *root, pictures, loads = resources.loadsAhead()] {
            AddFolder(ahead, folder, pictures, loads);
        });
    else
        ahead.Add(std::move(pictures));
}

}  // namespace ts
