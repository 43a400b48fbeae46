#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "backends/null/NullBackend.h"
#include "content/Preferences.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"

namespace fs = std::filesystem;

namespace ts::test {
namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> Beside(const fs::path& file) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path() != file) out.push_back(e.path());
    return out;
}

struct PreferencesFile : ::testing::Test {
    TempFolder dir;
    fs::path file = dir.path() / "toystage" / "preferences.json";
    LogCapture log;
};

TEST_F(PreferencesFile, ValuesSurviveARestartByTypeAndKey) {
    {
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
    EXPECT_EQ(p.GetInt("ToggleState", 1), 0);
    EXPECT_EQ(p.GetInt("LoopToggleState"), 1);
    EXPECT_EQ(p.GetString("name"), "caf\xc3\xa9");
    EXPECT_FALSE(p.HasKey("gone"));
    EXPECT_TRUE(p.HasKey("ToggleState"));
    // Another type than stored reads as absent; a missing key gives the fallback.
    EXPECT_EQ(p.GetInt("GameVolume", -1), -1);
    EXPECT_FLOAT_EQ(p.GetFloat("ToggleState", 0.7f), 0.7f);
    EXPECT_FLOAT_EQ(p.GetFloat("nothing", 0.7f), 0.7f);
    EXPECT_TRUE(Beside(file).empty());  // no temporary file left behind
    EXPECT_TRUE(log.entries().empty());

    p.SetInt("ToggleState", 0);  // unchanged: nothing to write
    fs::remove(file);
    EXPECT_TRUE(p.Save());
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PreferencesFile, ABrokenFileIsMovedAsideOnceAndTheDefaultsApply) {
    const char* broken[] = {
        "{\"values\": {\"GameVolume\": {\"float\": 0.4}",                // cut short
        "[1, 2]",                                                        // not an object
        "{\"values\": {\"GameVolume\": {\"bool\": true}}}",              // an unknown type
        "{\"values\": {\"ToggleState\": {\"int\": 99999999999}}}",       // out of range
        "{\"values\": {\"GameVolume\": {\"float\": 0.4, \"int\": 1}}}",  // two types
        "",
    };
    for (const char* text : broken) {
        fs::remove_all(file.parent_path());
        dir.Write("toystage/preferences.json", text);
        log.Clear();
        {
            Preferences p(file);
            EXPECT_FALSE(p.HasKey("GameVolume")) << text;
            EXPECT_FLOAT_EQ(p.GetFloat("GameVolume", 0.7f), 0.7f) << text;
            p.SetFloat("GameVolume", 0.3f);
        }
        std::vector<fs::path> aside = Beside(file);
        ASSERT_EQ(aside.size(), 1u) << text;
        EXPECT_NE(aside[0].filename().string().find("preferences.json.corrupt-"), std::string::npos);
        EXPECT_EQ(Read(aside[0]), text);  // what was there is kept as it was
        ASSERT_EQ(log.Count(LogLevel::error), 1u) << text;
        EXPECT_NE(log.entries()[0].message.find(file.string()), std::string::npos);
        EXPECT_NE(log.entries()[0].message.find("moved aside to " + aside[0].string()), std::string::npos);
        EXPECT_FLOAT_EQ(Preferences(file).GetFloat("GameVolume"), 0.3f) << text;
    }
}

TEST_F(PreferencesFile, AnUnreadableFileIsMovedAsideToo) {
    fs::create_directories(file);  // a folder where the file should be
    Preferences p(file);
    EXPECT_FALSE(p.HasKey("GameVolume"));
    EXPECT_TRUE(fs::is_directory(Beside(file).at(0)));
    EXPECT_EQ(log.Count(LogLevel::error), 1u);
    p.SetInt("ToggleState", 1);
    EXPECT_TRUE(p.Save());
}

TEST_F(PreferencesFile, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind the superuser";
    dir.Write("toystage/preferences.json", "not json");
    chmod(file.parent_path().c_str(), 0500);
    {
        Preferences p(file);
        p.SetFloat("GameVolume", 0.3f);
        EXPECT_FALSE(p.Save());
        EXPECT_FALSE(p.Save());
    }
    chmod(file.parent_path().c_str(), 0700);
    EXPECT_EQ(Read(file), "not json");
    EXPECT_EQ(log.Count(LogLevel::error), 2u);  // the move, then the first refused save
}

TEST_F(PreferencesFile, ValuesThatAreNotNumbersAreRefused) {
    Preferences p(file);
    p.SetFloat("GameVolume", 0.5f);
    p.SetFloat("GameVolume", std::nanf(""));
    p.SetFloat("GameVolume", INFINITY);
    EXPECT_FLOAT_EQ(p.GetFloat("GameVolume"), 0.5f);
    EXPECT_EQ(log.Count(LogLevel::warning), 2u);
    p.SetString("bad", "\xff\xfe");  // not UTF-8: saved with replacement characters, not lost
    EXPECT_TRUE(p.Save());
    EXPECT_TRUE(Preferences(file).HasKey("bad"));
}

TEST(Preferences, TheFileLivesInTheUsersConfigurationFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/x/cfg", "/h", "/x/cfg/toystage/preferences.json"},
        {"relative/cfg", "/h", "/h/.config/toystage/preferences.json"},
        {nullptr, "/h", "/h/.config/toystage/preferences.json"},
        {nullptr, nullptr, ""},
    };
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
    put("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
    put("HOME", home ? home->c_str() : nullptr);
}

TEST(Preferences, TheNullBackendKeepsThemInMemoryUntilAFileIsInstalled) {
    TempFolder dir;
    fs::path file = dir.path() / "preferences.json";
    auto stage = std::make_unique<Stage>();
    InstallNullBackend(*stage);
    ASSERT_NE(Preferences::Of(*stage), nullptr);
    EXPECT_TRUE(Preferences::Of(*stage)->file().empty());
    Preferences::Install(*stage, file).SetInt("ToggleState", 1);
    EXPECT_EQ(Preferences::Of(*stage)->GetInt("ToggleState"), 1);
    EXPECT_FALSE(fs::exists(file));
    stage.reset();  // quitting saves
    EXPECT_EQ(Preferences(file).GetInt("ToggleState"), 1);
}

}  // namespace
}  // namespace ts::test
