/*
 * Runs the preferences store against real files in a temporary folder and checks what is on disk,
 * beside it and in the log. Most tests follow one path: put a file in place, let a store load it,
 * change a value, let the store save or go, then read the file through a second store. A file that
 * cannot be understood is moved aside, while one that is unreadable, read-only or of a newer
 * format must stay untouched. Background saves need stage frames to report their outcome, so those
 * tests step a stage. The last pair runs this program again as a child and kills it while it
 * saves.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "backends/null/NullBackend.h"
#include "content/Preferences.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"

namespace fs = std::filesystem;

namespace ts::test {
namespace {

// Opened as binary, so the bytes can be compared exactly. A missing file reads as empty, just as
// an empty one does.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lists what a store left next to its file, such as temporaries and copies moved aside. The folder
// must exist, or the iterator throws.
std::vector<fs::path> Beside(const fs::path& file) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path() != file) out.push_back(e.path());
    return out;
}

// `file` is built from `dir`, so `dir` has to be declared first. The toystage folder inside it
// does not exist yet: the first save has to make it.
struct PreferencesFile : ::testing::Test {
    TempFolder dir;
    fs::path file = dir.path() / "toystage" / "preferences.json";
    LogCapture log;
};

TEST_F(PreferencesFile, ValuesSurviveARestartByTypeAndKey) {
    {
        // The inner scope ends this store, and with it comes the last save, before a second one
        // reads the file.
        Preferences p(file);
        p.SetFloat("GameVolume", 0.25f);
        p.SetInt("ToggleState", 0);
        p.SetInt("LoopToggleState", 1);
        p.SetString("name", "caf\xc3\xa9");
        p.SetInt("gone", 3);
        p.DeleteKey("gone");
        EXPECT_TRUE(p.Save());
        p.SetFloat("GameVolume", 0.5f);  // saved when the store goes, as on quitting
    }
    Preferences p(file);
    EXPECT_FLOAT_EQ(p.GetFloat("GameVolume", 0.7f), 0.5f);
    // A stored 0 with a fallback of 1 tells a value that was kept from one that is absent.
    EXPECT_EQ(p.GetInt("ToggleState", 1), 0);
    EXPECT_EQ(p.GetInt("LoopToggleState"), 1);
    EXPECT_EQ(p.GetString("name"), "caf\xc3\xa9");
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_TRUE(p.HasKey("ToggleState"));
    // Another type than stored reads as absent; a missing key gives the fallback.
    EXPECT_EQ(p.GetInt("GameVolume", -1), -1);
    // The stored integer 0 is not converted: asked for as a float, the key gives the fallback 0.7.
    EXPECT_FLOAT_EQ(p.GetFloat("ToggleState", 0.7f), 0.7f);
    EXPECT_FLOAT_EQ(p.GetFloat("nothing", 0.7f), 0.7f);
    EXPECT_TRUE(Beside(file).empty());  // no temporary file left behind
    EXPECT_TRUE(log.entries().empty());

    p.SetInt("ToggleState", 0);  // unchanged: nothing to write
    // With the file gone, a real write would bring it back. Save still returns true, since having
    // nothing to write counts as success.
    fs::remove(file);
    EXPECT_TRUE(p.Save());
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PreferencesFile, ABrokenFileIsMovedAsideOnceAndTheDefaultsApply) {
    // Nothing is taken from such a file, not even a value that could be read, such as the 0.4 in
    // the first text. An empty file is broken too, while a missing one is a normal first start and
    // logs nothing.
    const char* broken[] = {
        "{\"values\": {\"GameVolume\": {\"float\": 0.4}",                // cut short
        "[1, 2]",                                                        // not an object
        "{\"values\": {\"GameVolume\": {\"bool\": true}}}",              // an unknown type
        "{\"values\": {\"ToggleState\": {\"int\": 99999999999}}}",       // out of range
        "{\"values\": {\"GameVolume\": {\"float\": 0.4, \"int\": 1}}}",  // two types
        "{\"format\": 1, \"values\": {\"Name\": {\"string\": 5}}}",      // a number where a string is kept
        "{\"format\": 1, \"values\": [1]}",                              // values of another shape
        "{\"values\": {}}",                                              // no format
        "{\"format\": \"1\", \"values\": {}}",                           // a format that is no number
        "",
    };
    for (const char* text : broken) {
        // Clears the copy moved aside in the round before, so that each round can expect exactly
        // one.
        fs::remove_all(file.parent_path());
        dir.Write("toystage/preferences.json", text);
        log.Clear();
        {
            Preferences p(file);
            EXPECT_FALSE(p.HasKey("GameVolume")) << text;
            EXPECT_FLOAT_EQ(p.GetFloat("GameVolume", 0.7f), 0.7f) << text;
            // Makes the store write a new file when it goes, in the place the broken one left.
            p.SetFloat("GameVolume", 0.3f);
        }
        std::vector<fs::path> aside = Beside(file);
        // An assertion and not an expectation, because the lines below index into the list.
        ASSERT_EQ(aside.size(), 1u) << text;
        EXPECT_NE(aside[0].filename().string().find("preferences.json.corrupt-"), std::string::npos);
        EXPECT_EQ(Read(aside[0]), text);  // what was there is kept as it was
        ASSERT_EQ(log.Count(LogLevel::error), 1u) << text;
        EXPECT_NE(log.entries()[0].message.find(file.string()), std::string::npos);
        EXPECT_NE(log.entries()[0].message.find("moved aside to " + aside[0].string()), std::string::npos);
        EXPECT_FLOAT_EQ(Preferences(file).GetFloat("GameVolume"), 0.3f) << text;
    }
}

// Root reads everything: the unreadable case is tried as nobody.
struct AsNobody {
    // Only root switches, to the user id commonly given to nobody. seteuid changes the effective
    // id alone, so the process may return to 0 in the destructor. For any other user `switched` is
    // false and nothing is done.
    bool switched = geteuid() == 0 && seteuid(65534) == 0;
    ~AsNobody() {
        if (switched) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
};

TEST_F(PreferencesFile, AFileThatCannotBeReadIsLeftAloneAndNeverSavedOver) {
    const std::string kept = "{\"format\": 1, \"values\": {}}";
    const char* cases[] = {"folder", "fifo", "mode 000"};
    for (std::string_view what : cases) {
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        if (what == "folder") fs::create_directories(file);
        if (what == "fifo") {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // opening it must not wait
        }
        if (what == "mode 000") {
            dir.Write("toystage/preferences.json", kept);
            // With mode 000 the folders are opened to everyone, so nobody can reach the file and
            // could create another beside it. A refusal then comes from the file's own mode.
            chmod(file.c_str(), 0);
            fs::permissions(dir.path(), fs::perms::all);
            fs::permissions(file.parent_path(), fs::perms::all);
        }
        // Taken before the store runs, to show later that the folder, the pipe or the plain file
        // is still what it was.
        const fs::file_type type = fs::symlink_status(file).type();
        log.Clear();
        {
            // Declared before the store and so destroyed after it: the save on the store's way out
            // is also tried as nobody.
            AsNobody nobody;
            Preferences p(file);
            EXPECT_FALSE(p.HasKey("GameVolume")) << what;
            p.SetFloat("GameVolume", 0.3f);
            EXPECT_FALSE(p.Save()) << what;
            EXPECT_FLOAT_EQ(p.GetFloat("GameVolume"), 0.3f) << what;  // in force for this run
        }
        EXPECT_EQ(fs::symlink_status(file).type(), type) << what;
        EXPECT_TRUE(Beside(file).empty()) << what;  // not moved aside, no temporary left
        // The size is compared because the file's mode forbids reading it; asking for the size
        // needs no read permission.
        if (what == "mode 000") {
            EXPECT_EQ(fs::file_size(file), kept.size());
        }
        // The store goes with its value unsaved, and that further attempt adds no third error.
        ASSERT_EQ(log.Count(LogLevel::error), 2u) << what;  // the read, then the first refused save
        EXPECT_NE(log.entries()[0].message.find(file.string() + ": "), std::string::npos) << what;
        EXPECT_NE(log.entries()[0].message.find("nothing will be saved over it"), std::string::npos) << what;
    }
    // The folder was opened to everyone for the mode 000 case and goes back to its owner alone.
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::replace);
}

TEST_F(PreferencesFile, ANewerFormatIsKeptAsItIsAndWhatIsUnderstoodApplies) {
    // In a newer format, an unknown type such as "bits" is skipped and the known values beside it
    // still count. The file is not treated as broken.
    const std::string text =
        "{\"format\": 99, \"values\": {\"GameVolume\": {\"float\": 0.25}, "
        "\"ToggleState\": {\"bits\": [1]}}, \"more\": true}";
    dir.Write("toystage/preferences.json", text);
    {
        Preferences p(file);
        EXPECT_FLOAT_EQ(p.GetFloat("GameVolume", 0.7f), 0.25f);
        EXPECT_FALSE(p.HasKey("ToggleState"));
        p.SetInt("ToggleState", 0);
        // Saving would drop the parts this program does not understand, so it is refused even
        // though a value has changed.
        EXPECT_FALSE(p.Save());
    }
    EXPECT_EQ(Read(file), text);
    EXPECT_TRUE(Beside(file).empty());
    // One warning covers the load, the refused Save and the store's end together.
    EXPECT_EQ(log.Count(LogLevel::warning), 1u);
    EXPECT_NE(log.entries().at(0).message.find("newer format (99)"), std::string::npos);
}

// A save keeps the mode the user gave the file; one the user made read-only is read and never
// replaced, with one warning, whoever runs (the superuser could write it, but was told not to).
TEST_F(PreferencesFile, ASaveKeepsTheFileModeAndAReadOnlyFileIsNotReplaced) {
    const std::string text = "{\"format\": 1, \"values\": {\"GameVolume\": {\"float\": 0.25}}}";
    // 0444 has to come last: an ordinary user could not write the file again for another round.
    for (const unsigned mode : {0640u, 0444u}) {
        dir.Write("toystage/preferences.json", text);
        chmod(file.c_str(), mode);
        log.Clear();
        {
            Preferences p(file);
            EXPECT_FLOAT_EQ(p.GetFloat("GameVolume"), 0.25f);
            p.SetFloat("GameVolume", 0.5f);
            // The background save runs first and is waited for. With 0640 Save then finds its work
            // done and returns true; with 0444 both ways of saving are refused.
            p.SaveInBackground();
            p.WaitForSaves();
            EXPECT_EQ(p.Save(), mode == 0640u);
            EXPECT_FLOAT_EQ(p.GetFloat("GameVolume"), 0.5f);  // in force for this run
        }
        EXPECT_EQ(unsigned(fs::status(file).permissions()), mode);
        // Checks both directions at once: the text is unchanged if the file is read-only, and
        // changed if it is not.
        EXPECT_EQ(Read(file) == text, mode == 0444u) << Read(file);
        EXPECT_TRUE(Beside(file).empty());
        // The background save, the direct one and the one at the store's end share a single
        // warning.
        EXPECT_EQ(log.entries().size(), mode == 0444u ? 1u : 0u);
        if (mode == 0444u) {
            EXPECT_NE(log.entries().at(0).message.find(file.string() + ": is read-only;"), std::string::npos);
        }
    }
}

TEST_F(PreferencesFile, TemporariesOfKilledSavesAreRemovedAtTheStart) {
    // The parent process is certain to be running and is not this one. 999999999 is above any
    // process id Linux gives out, so that temporary belongs to nobody.
    const std::string self = std::to_string(getppid());  // a process that is alive: its save may be under way
    dir.Write("toystage/preferences.json.tmp-999999999", "{\"format\": 1,");
    dir.Write("toystage/preferences.json.tmp-" + self, "{");
    dir.Write("toystage/preferences.json.tmp-12ab", "not ours");
    dir.Write("toystage/other.json.tmp-999999999", "not ours");
    // Creating the store does the cleaning; no save is needed. A name goes only if it is this
    // file's own, ends in a plain number, and that process is gone.
    Preferences p(file);
    std::set<std::string> left;
    for (const fs::path& f : Beside(file)) left.insert(f.filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"other.json.tmp-999999999", "preferences.json.tmp-" + self,
                                           "preferences.json.tmp-12ab"}));
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(PreferencesFile, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    dir.Write("toystage/preferences.json", "not json");
    // The folder can still be read and entered, but nothing in it can be renamed or created, so
    // the move aside must fail.
    chmod(file.parent_path().c_str(), 0500);
    {
        Preferences p(file);
        p.SetFloat("GameVolume", 0.3f);
        EXPECT_FALSE(p.Save());
        EXPECT_FALSE(p.Save());
    }
    // Write permission has to return before the fixture removes the folder.
    chmod(file.parent_path().c_str(), 0700);
    EXPECT_EQ(Read(file), "not json");
    EXPECT_EQ(log.Count(LogLevel::error), 2u);  // the move, then the first refused save
}

TEST_F(PreferencesFile, ValuesThatAreNotNumbersAreRefused) {
    Preferences p(file);
    p.SetFloat("GameVolume", 0.5f);
    // Not-a-number and infinity each log a warning and leave the 0.5 set before them in place.
    p.SetFloat("GameVolume", std::nanf(""));
    p.SetFloat("GameVolume", INFINITY);
    EXPECT_FLOAT_EQ(p.GetFloat("GameVolume"), 0.5f);
    EXPECT_EQ(log.Count(LogLevel::warning), 2u);
    p.SetString("bad", "\xff\xfe");  // not UTF-8: saved with replacement characters, not lost
    EXPECT_TRUE(p.Save());
    EXPECT_TRUE(Preferences(file).HasKey("bad"));
}

// A frame goes on while its save is written: what it handed reaches the file in order, the
// newest last, also when the store goes first; the hook hears of it on the frame thread.
TEST_F(PreferencesFile, SavesInTheBackgroundReachTheFileNewestLast) {
    Stage stage;
    InstallNullBackend(stage);
    // Replaces the store that the null backend put on the stage. The reference holds until the
    // next Install on the same stage, further down.
    Preferences& p = Preferences::Install(stage, file);
    std::vector<std::thread::id> heard;
    Preferences::OnSaved([&heard] { heard.push_back(std::this_thread::get_id()); });
    for (int i = 1; i <= 40; ++i) {
        // Each save is larger than the last, from 500 up to 20,000 bytes of padding, so an older
        // one landing late would show as a lower count.
        p.SetInt("count", i);
        p.SetString("padding", std::string(size_t(i) * 500, 'x'));
        p.SaveInBackground();
    }
    // The hook is called from Step, so frames must go on until it is heard. The limit of 5000
    // frames, about a millisecond each, keeps a failure from hanging the run.
    for (int frames = 0; heard.empty() && frames < 5000; ++frames) {
        stage.Step(Stage::kFixedStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    p.WaitForSaves();
    // The hook holds a reference to the local `heard` and is not tied to this store, so it must be
    // gone before the test ends.
    Preferences::OnSaved(nullptr);
    ASSERT_FALSE(heard.empty());
    for (std::thread::id id : heard) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_FALSE(p.unsaved());
    EXPECT_EQ(Preferences(file).GetInt("count"), 40);
    p.SetInt("count", 41);
    p.SaveInBackground();  // still on its way when the store goes
    // Installing another store destroys the one behind `p`, which must not be used after this. Its
    // pending save has to be finished by then, as the next line reads the file.
    Preferences::Install(stage, {});
    EXPECT_EQ(Preferences(file).GetInt("count"), 41);
    EXPECT_TRUE(Beside(file).empty());
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(PreferencesFile, ASaveInTheBackgroundThatFailsIsReportedOnceAtTheNextFrameAndTriedAgain) {
    Stage stage;
    InstallNullBackend(stage);
    Preferences& p = Preferences::Install(stage, file);
    // A plain file now has the name of the folder the store needs, so the folder cannot be made.
    dir.Write("toystage", "a file where the folder should be");
    p.SetInt("ToggleState", 0);
    p.SaveInBackground();
    // The failure happens off the frame thread and is held back until a later Step logs it.
    EXPECT_TRUE(log.entries().empty());  // not in the frame that saved
    for (int frames = 0; log.entries().empty() && frames < 5000; ++frames) {
        stage.Step(Stage::kFixedStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(log.Contains(LogLevel::error, file.string() + ": preferences not saved: cannot make its folder"));
    // A failed save leaves the values marked as unsaved, so the next one tries them again.
    EXPECT_TRUE(p.unsaved());
    p.SetInt("LoopToggleState", 1);
    p.SaveInBackground();
    p.WaitForSaves();
    EXPECT_EQ(log.Count(LogLevel::error), 1u);  // once, until a save works
    // Takes the obstacle away. The next Save makes the folder and writes both values, including
    // the one whose first save failed.
    fs::remove(file.parent_path());
    EXPECT_TRUE(p.Save());
    EXPECT_FALSE(p.unsaved());
    Preferences stored(file);
    EXPECT_EQ(stored.GetInt("ToggleState", -1), 0);
    EXPECT_EQ(stored.GetInt("LoopToggleState", -1), 1);
}

TEST(Preferences, TheFileLivesInTheUsersConfigurationFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME. With neither variable set there
    // is no place to save, and the path is empty. A null pointer stands for an unset variable.
    const Case cases[] = {
        {"/x/cfg", "/h", "/x/cfg/toystage/preferences.json"},
        {"relative/cfg", "/h", "/h/.config/toystage/preferences.json"},
        {nullptr, "/h", "/h/.config/toystage/preferences.json"},
        {nullptr, nullptr, ""},
    };
    // Copies the value, since the pointer from getenv may not outlive a later setenv. An unset
    // variable stays distinct from an empty one.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    std::optional<std::string> xdg = keep("XDG_CONFIG_HOME"), home = keep("HOME");
    for (const Case& c : cases) {
        put("XDG_CONFIG_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(Preferences::DefaultFile(), fs::path(c.expected))
            << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
    // The environment belongs to the whole process, so later tests would otherwise see the last
    // case's values.
    put("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
    put("HOME", home ? home->c_str() : nullptr);
}

TEST(Preferences, TheNullBackendKeepsThemInMemoryUntilAFileIsInstalled) {
    TempFolder dir;
    fs::path file = dir.path() / "preferences.json";
    // Held by pointer so that the stage, and its store with it, can end before the file is read.
    auto stage = std::make_unique<Stage>();
    InstallNullBackend(*stage);
    ASSERT_NE(Preferences::Of(*stage), nullptr);
    EXPECT_TRUE(Preferences::Of(*stage)->file().empty());
    Preferences::Install(*stage, file).SetInt("ToggleState", 1);
    EXPECT_EQ(Preferences::Of(*stage)->GetInt("ToggleState"), 1);
    // Setting a value writes nothing by itself.
    EXPECT_FALSE(fs::exists(file));
    stage.reset();  // quitting saves
    EXPECT_EQ(Preferences(file).GetInt("ToggleState"), 1);
}

// The child of the kill test: saves two values that must agree, in a loop, until it is killed.
TEST(PreferencesKill, SaverChild) {
    // Without the variable this is an ordinary test run, where the endless loop below would never
    // return.
    const char* file = std::getenv("TOYSTAGE_SAVER_FILE");
    if (!file) GTEST_SKIP() << "run by PreferencesKill.ASaveKilledAtAnyMomentLeavesAWholeFile";
    Preferences p(file);
    // Goes on from the count the killed child before it left, so the count rises from round to
    // round.
    for (int i = p.GetInt("count") + 1;; ++i) {
        p.SetInt("count", i);
        // The length follows from the count: 1000 gives 3 * 7 = 21 characters. A file mixing two
        // saves would break that link. Odd counts save directly and even ones in the background,
        // so a kill can land in either.
        p.SetString("padding", std::string(size_t(i % 997) * 7, 'x'));
        if (i % 2)
            p.Save();
        else
            p.SaveInBackground();
    }
}

TEST(PreferencesKill, ASaveKilledAtAnyMomentLeavesAWholeFile) {
    TempFolder dir;
    const fs::path file = dir.path() / "preferences.json";
    // Has to live until the last spawn, because `envp` keeps a pointer into it.
    const std::string env = "TOYSTAGE_SAVER_FILE=" + file.string();
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    // The child is this same program, with the filter narrowing it to the saving loop.
    std::string self = fs::read_symlink("/proc/self/exe").string(),
                filter = "--gtest_filter=PreferencesKill.SaverChild";
    char* argv[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    // A fixed seed repeats the same delays on each run, though where in a save the kill lands
    // still varies.
    std::mt19937 random(15);
    int lastCount = 0;
    for (int round = 0; round < 20; ++round) {
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, self.c_str(), &quiet, nullptr, argv, envp.data()), 0);
        // Once it has saved over what the round before left, kill it at a random moment.
        for (int i = 0; i < 2000 && Preferences(file).GetInt("count") <= lastCount; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        // SIGKILL cannot be caught, so the child gets no chance to finish a save or remove its
        // temporary.
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped, nothing writes to the file and its process id is no longer
        // alive, which lets the next store treat its temporary as abandoned. The check after it
        // makes sure the child was killed and did not end by itself.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        // Created after the polling loop, so it hears only the store that loads what the kill
        // left.
        LogCapture log;
        Preferences p(file);
        EXPECT_TRUE(log.entries().empty()) << "round " << round << ": " << log.entries().at(0).message;
        const int count = p.GetInt("count");
        EXPECT_GT(count, lastCount) << "round " << round;
        // Both values must come from the same save: a count of 1500 needs 503 * 7 = 3521
        // characters.
        EXPECT_EQ(p.GetString("padding").size(), size_t(count % 997) * 7) << "round " << round;
        lastCount = count;
        for (const auto& e : fs::directory_iterator(dir.path()))  // the killed save's temporary is gone
            EXPECT_EQ(e.path(), file) << "round " << round;
    }
    posix_spawn_file_actions_destroy(&quiet);
}

}  // namespace
}  // namespace ts::test
