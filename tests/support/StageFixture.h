#pragma once
// A stage folder written for one test: stage.json plus generated assets, loaded on the null
// backend and playing.
#include <filesystem>
#include <string>
#include <vector>

#include "content/StageLoader.h"
#include "core/Stage.h"
#include "runtime/Log.h"

namespace ts {
class NullAudio;
}

namespace ts::test {

// A silent PCM WAV file of `seconds` (16-bit mono, 8 kHz).
void WriteWav(const std::filesystem::path& file, double seconds);
// A PNG's signature and header chunk for a picture of that size: all that headers are read for.
std::string PngHeader(int width, int height);
// A PNG header of a 100 x 100 picture, which is all the null backend reads.
void WritePng(const std::filesystem::path& file);
// The smallest MP4 that says it lasts `seconds`: a header with no pictures.
void WriteMp4(const std::filesystem::path& file, double seconds);

struct Asset {
    std::string path;       // resource path with extension: "Audio/start.wav", "Video/X.mp4"
    double seconds = 1;     // of a .wav or .mp4 (a .png is a 100 x 100 picture)
    std::string text = {};  // written as is when not empty (controllers and other text assets)
};

class StageFixture {
public:
    StageFixture(const std::string& stageJson, const std::vector<Asset>& assets = {});
    ~StageFixture();
    StageFixture(const StageFixture&) = delete;
    StageFixture& operator=(const StageFixture&) = delete;

    GameObject& Find(std::string_view path);  // fails the test when missing
    template <class T> T& Get(std::string_view path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw MissingReference("no component on " + std::string(path));
        return *c;
    }
    NullAudio& audio();

    LogCapture log;  // first, so that it sees the load
    std::filesystem::path dir;
    Stage stage;
    StageLoadResult load;
};

}  // namespace ts::test
