// Stages built as a hostile author would: each ends with its exit status and a message naming
// the file, the place and the reason, never with an abort, a hang or memory without bound. The
// large ones are made here at run time, and held to ten times what a small good stage costs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Program.h"
#include "authoring/StageReload.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"

namespace ts {
namespace {

using test::ProgramRun;
using test::RunProgram;
using test::TempFolder;

// Runs the program on stages that are broken, oversized or unreadable and checks how each run
// ends. Each case is a row of one table: its function writes the files into a fresh temporary
// folder, Check turns the row into a command line and runs it, and the parameterised test compares
// the exit status and looks for the message in the output. Rows marked as large are then measured
// against a run on a small good stage. The last test calls the reload directly in this process
// instead of starting the program.
struct Hostile {
    // Also the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::function<void(const TempFolder&)> make;  // writes the stage into the folder
    int status;
    std::string message;                  // the output must hold this
    bool large = false;                   // held to the bounds of time and memory
    // Check replaces SCRIPT and a trailing :SHOT by paths in the case's folder, which is not known
    // yet when the table is built. With --headless among these arguments the stage is run; without
    // it, it is only checked.
    std::vector<std::string> extra = {};  // more arguments before the stage folder
    // Set where the case rests on file permissions, since those do not hold back a superuser.
    bool unprivileged = false;
};

// The separator goes between the pieces and not after the last one, as a JSON list needs:
// Repeat("{}", 3) gives {},{},{}.
std::string Repeat(std::string_view piece, size_t times, std::string_view separator = ",") {
    std::string out;
    // Takes the memory in one step, 30 MB for ten million "{}", instead of growing and copying on
    // the way. The sum counts one separator too many, which does no harm.
    out.reserve((piece.size() + separator.size()) * times);
    for (size_t i = 0; i < times; ++i) {
        if (i) out += separator;
        out += piece;
    }
    return out;
}

// `n` objects named o0, o1, ... as the elements of a list.
std::string Named(size_t n, size_t from = 0) {
    std::string out;
    // The running number keeps the names in one list distinct; equal names would bring a message
    // of their own, as the case DuplicateNames shows.
    for (size_t i = from; i < from + n; ++i)
        out += std::string(i > from ? "," : "") + R"({"name": "o)" + std::to_string(i) + "\"}";
    return out;
}

// The opening is 13 bytes long, so the first object starts at column 14. In NotUtf8InJsonOutput
// the byte \xff stands 18 places further on, which gives the column 32 of its message.
std::string StageOf(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

// The name goes in without its ending: a case that passes "Big" writes
// Animations/Big.controller.json next to the stage.
std::string WithController(const std::string& name) {
    return StageOf(R"({"name": "a", "components": [{"type": "Animator", "controller": "Animations/)" + name + "\"}]}");
}

// A stage of one object with one component whose `field` names `path`.
std::string Uses(const std::string& type, const std::string& field, const std::string& path) {
    // The values are pasted in unescaped, so none of them may hold a quote or a backslash.
    return StageOf(R"({"name": "a", "components": [{"type": ")" + type + R"(", ")" + field + R"(": ")" + path +
                   "\"}]}");
}

// The first `n` bytes of a file of the demo stage: a real header for what follows it.
std::string DemoBytes(const std::string& file, size_t n) {
    std::ifstream in(std::filesystem::path(TOYSTAGE_DEMO_STAGE) / file, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    // A file shorter than `n` gives all its bytes and no padding, so a large `n` means the whole
    // file. A file that cannot be opened gives an empty string.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// Built once, on the first call, which comes while GoogleTest registers the tests. The rows hold
// functions and not finished files, so the stages of many megabytes are made only when their own
// test runs.
const std::vector<Hostile>& Table() {
    static const std::vector<Hostile> table = {
        {"NotUtf8InJsonOutput",
         [](const TempFolder& d) { d.Write("stage.json", StageOf("{\"name\": \"a\", \"col\xffour\": 1}")); },
         1,
         "invalid JSON at line 1, column 32: syntax error while parsing object key - invalid string: ill-formed "
         "UTF-8 byte",
         false,
         {"--json"}},
        {"TenMillionEmptyChildren",
         [](const TempFolder& d) {
             // 40 bytes come before the first child and each child takes 3 with its comma, so
             // column 1500034 is reached after 499998 children: 40 + 3 x 499998. The reader gives
             // up about 1.5 MB into a file of 30 MB.
             d.Write("stage.json", StageOf(R"({"name": "r", "children": [)" + Repeat("{}", 10'000'000) + "]}"));
         },
         1, "stage.json: /: invalid JSON at line 1, column 1500034: more than 1000000 values", true},
        {"ManyNamelessObjects", [](const TempFolder& d) { d.Write("stage.json", StageOf(Repeat("{}", 1500))); }, 1,
         "stage.json: and 1400 more errors of the same kind (only the first 100 are shown)"},
        {"ChildrenBeyondTheBound", [](const TempFolder& d) { d.Write("stage.json", StageOf(Named(3000))); }, 1,
         "stage.json: /objects: 3000 objects in one list; the first 2000 are loaded", true},
        {"ObjectsBeyondTheBound",
         [](const TempFolder& d) {
             std::string roots;
             // Each list stays below the bound of 2000 for one list, so that only the bound on the
             // whole stage is met. Counted depth first, r0 to r18 with their children make 19 x
             // 1001 = 19019 objects, r19 is number 19020, and its children o0 to o979 fill the
             // 20000. The first one left out is o980.
             for (size_t i = 0; i < 25; ++i)
                 roots += std::string(i ? "," : "") + R"({"name": "r)" + std::to_string(i) + R"(", "children": [)" +
                          Named(1000) + "]}";
             d.Write("stage.json", StageOf(roots));
         },
         1,
         "/objects/19 \"r19\"/children/980 \"o980\": the stage holds more than 20000 objects; this one and those after "
         "it are left out",
         true},
        {"ComponentsBeyondTheBound",
         [](const TempFolder& d) {
             d.Write("stage.json",
                     StageOf(R"({"name": "a", "components": [)" + Repeat(R"({"type": "Button"})", 150) + "]}"));
         },
         1, "/objects/0 \"a\"/components: 150 components on one object; the first 100 are loaded"},
        {"FiftyMegabyteText",
         [](const TempFolder& d) {
             // Column 68 is the opening quote of the long string: 13 bytes of the stage's opening
             // and 55 of the object's. The message gives the place where the string starts, not
             // where it grew too long.
             d.Write("stage.json", StageOf(R"({"name": "a", "components": [{"type": "Text", "text": ")" +
                                           std::string(50 << 20, 'x') + "\"}]}"));
         },
         1, "invalid JSON at line 1, column 68: a string longer than 16 KiB", true},
        {"LongSpritePathIsQuotedShort",
         [](const TempFolder& d) {
             // 10000 bytes are below the 16 KiB a JSON string may have, so the path gets through
             // the reader and meets the bound on paths, 1024 bytes.
             d.Write("stage.json", StageOf(R"({"name": "a", "components": [{"type": "SpriteRenderer", "sprite": ")" +
                                           std::string(10'000, 'p') + "\"}]}"));
         },
         1, "resource path '" + std::string(80, 'p') + "... (10000 bytes)' is malformed: it is longer than 1024 bytes"},
        {"MillionStateController",
         [](const TempFolder& d) {
             d.Write("stage.json", WithController("Big"));
             d.Write("Animations/Big.controller.json",
                     R"({"states": [)" + Repeat(R"({"name": "s"})", 1'000'000) + "]}");
         },
         1, "Big.controller.json: /: invalid JSON at line 1, column 6999999: more than 1000000 values", true},
        {"StatesBeyondTheBound",
         [](const TempFolder& d) {
             std::string states;
             // Few enough values to pass the JSON reader's limit of a million, so that the
             // controller's own bound of 1000 states is the one met. The names differ, so no state
             // repeats another.
             for (int i = 0; i < 50'000; ++i)
                 states += std::string(i ? "," : "") + R"({"name": "s)" + std::to_string(i) + "\"}";
             d.Write("stage.json", WithController("Many"));
             d.Write("Animations/Many.controller.json", R"({"states": [)" + states + "]}");
         },
         1, "Many.controller.json: /states: 50000 states; the first 1000 are read", true},
        {"TenMillionBackLines",
         [](const TempFolder& d) {
             d.Write("stage.json", StageOf(R"({"name": "a"})"));
             d.Write("script.txt", Repeat("back", 10'000'000, "\n"));
         },
         2,
         "script.txt:20001: more than 20000 steps",
         true,
         {"--headless", "--script", "SCRIPT"}},
        {"ScriptLinesBeyondTheBound",
         [](const TempFolder& d) {
             d.Write("stage.json", StageOf(R"({"name": "a"})"));
             // Comment lines are not steps: 200000 of them pass the bound of 20000 steps and are
             // stopped by the bound on lines.
             d.Write("script.txt", Repeat("# nothing", 200'000, "\n"));
         },
         2,
         "script.txt:100001: more than 100000 lines",
         false,
         {"--headless", "--script", "SCRIPT"}},
        {"NulBytes", [](const TempFolder& d) { d.Write("stage.json", std::string(5000, '\0')); }, 1,
         "stage.json: /: invalid JSON at line 1, column 1: a control byte \\x00, which is not JSON text"},
        {"DuplicateKey", [](const TempFolder& d) { d.Write("stage.json", StageOf(R"({"name": "a", "name": "b"})")); },
         1, "stage.json: /objects/0 \"b\"/name: the key is given twice in one object; the last one is taken"},
        {"DuplicateNames",
         [](const TempFolder& d) {
             // Names repeat at two depths, two roots and two children of the first root. The
             // message looked for is the inner one, which must give the full path of both the
             // second Top and the first.
             d.Write("stage.json", StageOf(R"({"name": "Device", "children": [{"name": "Top"}, {"name": "Top"}]},
                                           {"name": "Device"})"));
         },
         1,
         "/objects/0 \"Device\"/children/1 \"Top\"/name: 'Top' names another object of this list too, at "
         "/objects/0 \"Device\"/children/0 \"Top\"; a path finds only that one"},
        {"NegativeRectSize",
         [](const TempFolder& d) {
             d.Write("stage.json", StageOf(R"({"name": "a", "rect": {"sizeDelta": [-10, 20]}})"));
         },
         1,
         "/objects/0 \"a\"/rect/sizeDelta: a negative width: where the anchors meet on an axis, sizeDelta is "
         "the whole size"},
        {"ScaleZero",
         [](const TempFolder& d) { d.Write("stage.json", StageOf(R"({"name": "a", "scale": [0, 1, 1]})")); },
         1,
         "/objects/0 \"a\"/scale: warning: a scale of 0 leaves the object",
         false,
         {"--strict"}},
        {"OrthographicSizeZero",
         [](const TempFolder& d) {
             // The message is a warning here, as it is for ScaleZero and WavWhoseDataSizeLies;
             // these three rows pass --strict and expect status 1.
             d.Write("stage.json",
                     StageOf(R"({"name": "a", "components": [{"type": "Camera", "orthographicSize": -5}]})"));
         },
         1,
         "Camera/orthographicSize: warning: -5 is outside the limits of this field (at least 0.01); 0.01 is used",
         false,
         {"--strict"}},
        {"PictureWithAGarbageBody",
         [](const TempFolder& d) {
             d.Write("stage.json", Uses("SpriteRenderer", "sprite", "Image/bad"));
             // The first 33 bytes of a PNG file are its signature, 8 bytes, and its IHDR chunk,
             // 25. The picture's size can thus be read, and the failure comes only when its pixels
             // are decoded.
             d.Write("Image/bad.png", DemoBytes("Image/Card/Aegis.png", 33) + Repeat("garbage", 50, ""));
         },
         1, "SpriteRenderer/sprite: sprite 'Image/bad' cannot be decoded: Error reading the PNG file."},
        {"OggCutBeforeItsFirstFrame",
         [](const TempFolder& d) {
             d.Write("stage.json", Uses("AudioSource", "clip", "Audio/cut"));
             d.Write("Audio/cut.ogg", DemoBytes("Audio/Music/Jingle.ogg", 4096));
         },
         1, "AudioSource/clip: audio clip 'Audio/cut' cannot be decoded: End of file"},
        {"Mp3WithAFakeHeader",
         [](const TempFolder& d) {
             d.Write("stage.json", Uses("AudioSource", "clip", "Audio/fake.mp3"));
             // The length is given because the literal holds zero bytes; without it the string
             // would end at the first of them.
             d.Write("Audio/fake.mp3", std::string("ID3\x03\0\0\0\0\0\0\xff\xfb\x90\x64", 14) + std::string(50, '\0'));
         },
         1, "AudioSource/clip: audio clip 'Audio/fake.mp3' cannot be decoded"},
        {"PlayingAnMp3WithAFakeHeader",
         [](const TempFolder& d) {
             // The same bytes as in the case before, but played in a headless run: the clip's
             // failure is still told, and the run ends with status 0.
             d.Write("stage.json", StageOf(R"({"name": "a", "components": [
                                              {"type": "AudioSource", "clip": "Audio/fake.mp3", "playOnActivate": true}]})"));
             d.Write("Audio/fake.mp3", std::string("ID3\x03\0\0\0\0\0\0\xff\xfb\x90\x64", 14) + std::string(50, '\0'));
         },
         0,
         "fake.mp3: cannot be decoded",
         false,
         {"--headless", "--seconds", "0.2"}},
        {"VideoWithAGarbageBody",
         [](const TempFolder& d) {
             d.Write("stage.json", Uses("VideoPlayer", "clip", "Video/bad"));
             // Asks for far more than a short clip holds, to get the whole file.
             std::string video = DemoBytes("Video/Aegis.mp4", 64 << 20);
             const size_t media = video.find("mdat");  // its boxes kept, its pictures spoilt
             size_t size = 0;                          // the box's, from the four bytes before its type
             // The size is stored with its highest byte first: 00 00 01 00 gives 256. The cast
             // matters where char is signed, since a byte of 0x80 or more would otherwise turn
             // negative and set all the higher bits.
             for (size_t i = media - 4; i < media; ++i) size = size << 8 | static_cast<unsigned char>(video[i]);
             // The box's size includes its own 8 bytes of size and type. The filling starts after
             // the type and is 8 shorter, so a box of 256 has 248 bytes overwritten and the boxes
             // after it stay whole.
             std::fill_n(video.begin() + std::ptrdiff_t(media + 4), size - 8, 'Z');
             d.Write("Video/bad.mp4", video);
         },
         1, "VideoPlayer/clip: video clip 'Video/bad' cannot be decoded: its first picture cannot be decoded"},
        {"WavWhoseDataSizeLies",
         [](const TempFolder& d) {
             d.Write("stage.json", Uses("AudioSource", "clip", "Audio/lie"));
             std::string wav("RIFF\xe0\x03\0\0WAVEfmt ", 16);
             wav += std::string("\x10\0\0\0\x01\0\x02\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x10\0", 20);
             // The size is stored with its lowest byte first, so f0 ff ff ff is 4294967280. The
             // pieces of 16, 20 and 8 bytes make 44, and filling up to 1000 leaves the 956 bytes
             // that the message names.
             wav += std::string("data\xf0\xff\xff\xff", 8);
             d.Write("Audio/lie.wav", wav + std::string(1000 - wav.size(), '\0'));
         },
         1,
         "lie.wav: warning: its 'data' chunk gives 4294967280 bytes, and the file holds 956 of them",
         false,
         {"--strict"}},
        {"UnreadableStageFile",
         [](const TempFolder& d) { chmod(d.Write("stage.json", StageOf(R"({"name": "a"})")).c_str(), 0); },
         1,
         "stage.json: cannot be read: Permission denied",
         false,
         {},
         true},
        {"UnreadableSpriteFolder",
         [](const TempFolder& d) {
             d.Write("stage.json",
                     StageOf(R"({"name": "a", "components": [{"type": "SpriteRenderer", "sprite": "Image/a"}]})"));
             d.Write("Image/a.png", "");
             // Must come last: once the folder's mode is 0, an ordinary user can no longer create
             // or reach a file in it.
             chmod((d.path() / "Image").c_str(), 0);
         },
         1,
         "sprite 'Image/a' cannot be read: Permission denied",
         false,
         {},
         true},
        {"ScreenshotIntoAReadOnlyFolder",
         [](const TempFolder& d) {
             d.Write("stage.json", StageOf(R"({"name": "a"})"));
             std::filesystem::create_directories(d.path() / "shots");
             // Mode 0555 lets the folder be entered and listed, but no file be made in it. Its
             // name must stay the one that Check puts in place of SHOT.
             chmod((d.path() / "shots").c_str(), 0555);
         },
         1,
         "shots/shot.png (Permission denied)",
         false,
         {"--headless", "--seconds", "0.2", "--screenshot", "0.1:SHOT"},
         true},
        {"UnreadablePicture",
         [](const TempFolder& d) {
             d.Write("stage.json", Uses("SpriteRenderer", "sprite", "Image/a"));
             // The bytes are those of a good picture, so the file's mode is the only thing that
             // can stop the reading.
             chmod(d.Write("Image/a.png", DemoBytes("Image/Card/Aegis.png", 1 << 20)).c_str(), 0);
         },
         1,
         "Image/a.png: cannot be decoded: cannot be read: Permission denied",
         false,
         {},
         true},
        {"SpriteLinkCycle",
         [](const TempFolder& d) {
             d.Write("stage.json",
                     StageOf(R"({"name": "a", "components": [{"type": "SpriteRenderer", "sprite": "Image/a.png"}]})"));
             std::filesystem::create_directories(d.path() / "Image");
             // The two links lead to each other, and following them ends in the system's error for
             // too many links. A link may be made before its target exists, so the order of these
             // two lines does not matter.
             std::filesystem::create_symlink("b.png", d.path() / "Image/a.png");
             std::filesystem::create_symlink("a.png", d.path() / "Image/b.png");
         },
         1, "sprite 'Image/a.png' cannot be read: Too many levels of symbolic links"},
        {"SpriteLinkToADevice",
         [](const TempFolder& d) {
             d.Write("stage.json",
                     StageOf(R"({"name": "a", "components": [{"type": "SpriteRenderer", "sprite": "Image/a.png"}]})"));
             std::filesystem::create_directories(d.path() / "Image");
             // /dev/zero never comes to an end, so a reader that went on to the end of the file
             // would not stop. The link has to be refused for the kind of file it leads to.
             std::filesystem::create_symlink("/dev/zero", d.path() / "Image/a.png");
         },
         1, "sprite 'Image/a.png' cannot be read: it is not a regular file (a FIFO, socket or device)"},
    };
    return table;
}

ProgramRun Check(const Hostile& h, const TempFolder& dir) {
    std::vector<std::string> args;
    if (std::find(h.extra.begin(), h.extra.end(), "--headless") == h.extra.end()) args.push_back("check");
    // Cutting 4 characters takes off SHOT and leaves the colon: "0.1:SHOT" becomes "0.1:" and then
    // the picture's path.
    for (const std::string& a : h.extra)
        args.push_back(a == "SCRIPT"          ? (dir.path() / "script.txt").string()
                       : a.ends_with(":SHOT") ? a.substr(0, a.size() - 4) + (dir.path() / "shots/shot.png").string()
                                              : a);
    args.push_back(dir.path().string());
    return RunProgram(args, {}, {}, h.unprivileged);
}

class HostileStage : public testing::TestWithParam<Hostile> {};

TEST_P(HostileStage, EndsWithItsStatusAndAMessageThatSaysWhy) {
    const Hostile& h = GetParam();
    TempFolder dir;
    // Lets the program in when it runs as another user, so that the modes set by `make` on the
    // entries inside are what stops it.
    if (h.unprivileged) std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    h.make(dir);
    const ProgramRun run = Check(h, dir);
    EXPECT_EQ(run.status, h.status) << run.output.substr(0, 4000);
    EXPECT_NE(run.output.find(h.message), std::string::npos) << h.message << "\nin:\n" << run.output.substr(0, 4000);
    // Every problem is printed on a line of its own, however many and however long the values.
    size_t lines = 0, longest = 0;
    for (size_t start = 0, end; start < run.output.size(); start = end + 1, ++lines) {
        // The last line may lack its line end. Without the min, `end` would be npos, `end + 1`
        // would wrap round to 0 and the loop would start again for ever. With it, "ab\nc" gives
        // two lines, the longest of 2.
        end = std::min(run.output.find('\n', start), run.output.size());
        longest = std::max(longest, end - start);
    }
    // Leaves room for the 100 errors shown of one kind and the line that sums up the rest, as in
    // ManyNamelessObjects.
    EXPECT_LT(lines, 150u) << run.output.substr(0, 4000);
    for (const char* library : {"libmpg123", "libpng"})  // their own words on the console
        EXPECT_EQ(run.output.find(library), std::string::npos) << run.output.substr(0, 4000);
    // With --json the whole output must parse as one JSON text, so a stray line around it fails
    // the test. The bound on a line's length is left to the plain form.
    if (std::find(h.extra.begin(), h.extra.end(), "--json") != h.extra.end()) {
        EXPECT_TRUE(nlohmann::json::accept(run.output)) << run.output;
    } else {
        EXPECT_LT(longest, 600u) << run.output.substr(0, 4000);
    }
    if (!h.large) return;
    // Ten times what a small good stage costs, in memory and in time: generous, so never a
    // measure of speed, but far below what an unbounded load takes.
    TempFolder good;
    good.Write("stage.json", StageOf(Named(100)));
    // The measure is a plain check of 100 objects, also for the large case that runs a script
    // headless.
    const ProgramRun base = RunProgram({"check", good.path().string()});
    ASSERT_EQ(base.status, 0) << base.output;
    EXPECT_LT(run.peakKiB, 10 * base.peakKiB) << "the good stage took " << base.peakKiB << " KiB";
    // The floor of 0.2 s makes the bound at least 2 s of processor time; ten times a good run of a
    // few milliseconds would be lost in the noise of the machine.
    EXPECT_LT(run.cpuSeconds, 10 * std::max(base.cpuSeconds, 0.2)) << "the good stage took " << base.cpuSeconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Table, HostileStage, testing::ValuesIn(Table()),
                         [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// --watch's reload says why a stage file cannot be read once, in the words every reader uses.
TEST(HostileReload, AStageFileThatIsGoneIsToldOnce) {
    TempFolder dir;
    Stage stage;
    // The folder is empty, so there is no stage.json to read. The reload must report failure
    // through its result, with exactly one error that starts with the file's full path.
    const ReloadResult result = ReloadStage(stage, dir.path(), ReloadRequest{});
    EXPECT_FALSE(result.reloaded);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], (dir.path() / "stage.json").string() + ": cannot be read: there is no such file");
}

}  // namespace
}  // namespace ts
