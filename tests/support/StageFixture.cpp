/*
 * Writes minimal media files byte by byte and turns a JSON text plus a list of assets into a
 * running stage. The constructor makes a folder of its own, writes stage.json and the assets, and
 * only then installs the null backend, loads the folder and starts the stage. Load errors are
 * turned into test failures, and the destructor deletes the folder.
 */
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <unistd.h>

#include "backends/null/NullAudio.h"
#include "backends/null/NullBackend.h"

namespace fs = std::filesystem;

namespace ts::test {
namespace {
// Low byte first, as WAV files need: 8000 is 0x1F40 and is written as 40 1F.
void Put16(std::ofstream& o, uint16_t v) { o.put(char(v & 0xff)).put(char(v >> 8)); }
void Put32(std::ofstream& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.put(char((v >> (8 * i)) & 0xff));
}
}  // namespace

void WriteWav(const fs::path& file, double seconds) {
    const uint32_t rate = 8000;
    const uint32_t samples = uint32_t(seconds * rate);
    fs::create_directories(file.parent_path());
    std::ofstream o(file, std::ios::binary);
    o.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, then two per sample. One second gives 36 + 16000.
    Put32(o, 36 + samples * 2);
    o.write("WAVEfmt ", 8);
    Put32(o, 16);
    Put16(o, 1);  // PCM
    Put16(o, 1);
    Put32(o, rate);
    Put32(o, rate * 2);
    Put16(o, 2);
    Put16(o, 16);
    o.write("data", 4);
    Put32(o, samples * 2);
    for (uint32_t i = 0; i < samples; ++i) Put16(o, 0);
}

void WriteMp4(const fs::path& file, double seconds) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
    };
    // Unlike WAV, MP4 sizes are big-endian, and each counts its own eight header bytes.
    auto box = [&](const char* type, const std::string& body) { return be32(uint32_t(8 + body.size())) + type + body; };
    const uint32_t timescale = 1000;
    // The length is duration divided by time scale: 0.5 s is stored as 500 of 1000.
    std::string mvhd = std::string(4, '\0') + be32(0) + be32(0) + be32(timescale) +
                       be32(uint32_t(seconds * timescale)) + std::string(80, '\0');
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << box("ftyp", "isom") + box("moov", box("mvhd", mvhd));
}

std::string PngHeader(int width, int height) {
    // The explicit length keeps the zero bytes inside the literal. The header chunk announces 13
    // bytes: eight for width and height below, and the five that end the string.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (int v : {width, height})
        for (int shift : {24, 16, 8, 0}) s += char((v >> shift) & 0xff);
    return s + std::string(5, '\0');
}

void WritePng(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << PngHeader(100, 100);
}

StageFixture::StageFixture(const std::string& stageJson, const std::vector<Asset>& assets) {
    static std::atomic<int> counter{0};
    // The process id keeps test processes running side by side apart, and the counter separates
    // fixtures within one process.
    dir = fs::temp_directory_path() /
          ("toystage-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "stage.json") << stageJson;
    for (const Asset& a : assets) {
        fs::path file = dir / a.path;
        // Text wins over the extension, so even a ".png" with text is written as that text.
        // Without text, anything that is neither .png nor .mp4 becomes a WAV.
        if (!a.text.empty()) {
            fs::create_directories(file.parent_path());
            std::ofstream(file) << a.text;
        } else if (file.extension() == ".png") {
            WritePng(file);
        } else if (file.extension() == ".mp4") {
            WriteMp4(file, a.seconds);
        } else {
            WriteWav(file, a.seconds);
        }
    }
    InstallNullBackend(stage);
    load = LoadStage(stage, dir);
    EXPECT_TRUE(load.loaded);
    // Each error is a failure of its own and does not throw, so the test body still runs.
    for (const std::string& e : load.errors) ADD_FAILURE() << e;
    stage.Play();
}

StageFixture::~StageFixture() {
    std::error_code ec;
    // The error_code form does not throw when files cannot be deleted, which matters in a
    // destructor.
    fs::remove_all(dir, ec);
}

GameObject& StageFixture::Find(std::string_view path) {
    GameObject* go = stage.Find(path);
    // Throwing ends the test at once, so callers can use the reference without a check.
    if (!go) throw MissingReference("no object " + std::string(path));
    return *go;
}

NullAudio& StageFixture::audio() { return *NullAudio::Of(stage); }

}  // namespace ts::test
