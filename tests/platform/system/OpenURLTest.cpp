/*
 * Checks which addresses may be opened and how they reach the program that opens them.
 * `IsWebAddress` judges the text; `OpenURL` trims it, logs refusals and passes the rest to the
 * opener installed on the stage. The null opener records addresses, while `PosixOpener` starts a
 * real program, represented here by a small script that writes down its arguments.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "backends/null/NullBackend.h"
#include "backends/null/NullOpener.h"
#include "core/Stage.h"
#include "platform/content/TempFolder.h"
#include "runtime/Log.h"
#include "system/OpenURL.h"
#include "system/PosixOpener.h"

namespace ts::test {
namespace {

TEST(OpenURL, OnlyWebAddressesPass) {
    const char* accepted[] = {
        "http://example.com",
        "HTTPS://Example.com:8080/a/b?c=d&e=f#g",
        "https://\xe4\xbe\x8b\xe5\xad\x90.\xe6\xb5\x8b\xe8\xaf\x95/\xe8\xb7\xaf",  // a host and path beyond ASCII
        "https://example.com/a;b$(id)&x=*",
    };
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com",
        "mailto:a@example.com",
        "https://",
        "https:///path",
        "http:example.com",
        "-https://example.com",
        "https://exa mple.com",
        "https://example.com/\n",
        "https://example.com/\x7f",
        "https://example.com/\"x\"",
        "https://example.com/'x'",
        "https://example.com/<b>",
    };
    // The scheme may be in either case, but it must be http or https, followed by "//" and a host.
    // Spaces, control characters, quotes and angle brackets are refused; characters such as ';'
    // and '$' pass.
    for (const char* url : accepted) EXPECT_TRUE(IsWebAddress(url)) << url;
    for (const char* url : refused) EXPECT_FALSE(IsWebAddress(url)) << url;
    // Every character here is acceptable, so the refusal comes from the length alone.
    EXPECT_FALSE(IsWebAddress("https://example.com/" + std::string(9000, 'a')));
}

TEST(OpenURL, TheNullOpenerKeepsWhatWasHandedOverAndRefusalsAreLogged) {
    LogCapture log;
    Stage stage;
    InstallNullBackend(stage);
    // The surrounding blanks are removed before the check; `IsWebAddress` itself refuses an
    // address that ends in a newline.
    EXPECT_TRUE(OpenURL(stage, "  https://example.com/help \n"));
    EXPECT_FALSE(OpenURL(stage, "file:///etc/passwd"));
    // This overload takes no stage, yet refuses and logs in the same way. The escape byte appears
    // as '?' in the message, so it cannot act on a terminal that shows the log.
    EXPECT_FALSE(OpenURL("javascript:alert('\x1b[2J')"));
    EXPECT_EQ(NullOpener::Of(stage)->opened, std::vector<std::string>{"https://example.com/help"});
    EXPECT_TRUE(log.Contains(LogLevel::warning, "refused to open 'file:///etc/passwd'"));
    EXPECT_TRUE(log.Contains(LogLevel::warning, "refused to open 'javascript:alert('?[2J')'"));

    // No backend is installed on this stage, so a valid address fails too, with a different
    // warning.
    Stage bare;
    EXPECT_FALSE(OpenURL(bare, "https://example.com"));
    EXPECT_TRUE(log.Contains(LogLevel::warning, "there is no system opener"));
}

// A stand-in for the desktop's opener that writes down the arguments it was given.
struct FakeOpener {
    // Must stay the first member: the two initialisers below use it, and members are initialised
    // in order of declaration.
    TempFolder dir;
    // Writes the argument count, then one argument per line, to a file named after the script plus
    // ".out".
    std::filesystem::path program = dir.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.out\"\n");
    std::filesystem::path out = dir.path() / "opener.out";
    // The script is started as a program, which needs the execute permission.
    FakeOpener() { chmod(program.c_str(), 0755); }
    std::string Seen() const {
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST(PosixOpener, TheAddressIsOneArgumentAndNoShellReadsIt) {
    FakeOpener fake;
    LogCapture log;
    Stage stage;
    auto opener = std::make_unique<PosixOpener>(fake.program.string());
    // Taken before the move, because the stage owns the opener afterwards.
    PosixOpener* posix = opener.get();
    SystemOpener::Install(stage, std::move(opener));

    EXPECT_FALSE(OpenURL(stage, "file:///etc/passwd"));
    EXPECT_FALSE(posix->Open("javascript:alert(1)"));  // checked again before anything starts
    // Waiting first gives the missing file its meaning: a child started by mistake would have
    // written it by now.
    posix->WaitForChildren();
    EXPECT_FALSE(std::filesystem::exists(fake.out));

    // A shell would have split this at ';' and '&' and run $(...).
    const std::string url = "https://example.com/a;b&c=$(id)";
    ASSERT_TRUE(OpenURL(stage, url));
    posix->WaitForChildren();
    // The leading 1 is the argument count, and the address follows unchanged.
    EXPECT_EQ(fake.Seen(), "1\n" + url + "\n");
}

TEST(PosixOpener, AMissingOpenerProgramIsReported) {
    LogCapture log;
    PosixOpener opener("/nonexistent/xdg-open");
    // The failed start is visible in the return value of `Open` itself, as well as in the log.
    EXPECT_FALSE(opener.Open("https://example.com"));
    EXPECT_TRUE(log.Contains(LogLevel::error, "cannot start /nonexistent/xdg-open"));
}

}  // namespace
}  // namespace ts::test
