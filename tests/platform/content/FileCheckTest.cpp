/*
 * Checks that ReadWholeFile returns an empty string and the exact bytes on success, and on failure
 * a reason and an emptied text, with the size limit enforced on what is really read.
 */
#include <gtest/gtest.h>

#include <string>

#include "content/FileCheck.h"
#include "platform/content/TempFolder.h"

namespace ts::test {
namespace {

TEST(ReadWholeFile, ReadsEveryByteOfAFileLongerThanOneRead) {
    TempFolder dir;
    std::string bytes(200000, 'x');
    // A zero byte inside shows that the length is kept, not cut as in a C string.
    bytes[7] = '\0';
    bytes.back() = '\n';
    std::string text = "stale";
    EXPECT_EQ(ReadWholeFile(dir.Write("big.bin", bytes), text), "");
    EXPECT_EQ(text, bytes);
    EXPECT_EQ(ReadWholeFile(dir.Write("empty.json", ""), text), "");
    EXPECT_EQ(text, "");
}

TEST(ReadWholeFile, SaysWhyInWordsThatFollowTheFileName) {
    TempFolder dir;
    dir.Write("a/b.json", "{}");
    std::string text = "stale";
    EXPECT_EQ(ReadWholeFile(dir.path() / "a", text), "cannot be read: it is a folder");
    EXPECT_EQ(ReadWholeFile(dir.path() / "nowhere.json", text), "cannot be read: there is no such file");
    // The file has 2 bytes against a limit of 1; in whole MiB that limit reads as 0.
    EXPECT_EQ(ReadWholeFile(dir.path() / "a/b.json", text, 1), "cannot be read: it is larger than 0 MiB");
    EXPECT_EQ(text, "");
}

// A file whose size says nothing of its length (as /proc's do) is still cut at the limit.
TEST(ReadWholeFile, StopsAtTheLimitWhateverTheSizeSaid) {
    std::string text;
    ASSERT_EQ(ReadWholeFile("/proc/self/status", text), "");
    // Makes sure the limit of 16 below is really exceeded.
    ASSERT_GT(text.size(), 16u);
    EXPECT_EQ(ReadWholeFile("/proc/self/status", text, 16), "cannot be read: it is larger than 0 MiB");
    EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace ts::test
