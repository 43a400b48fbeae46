// A packed stage: one that opens reads as a folder does; every kind of hostile or broken archive
// is refused whole, before anything runs, with words that say why.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "content/Archive.h"
#include "content/FileArrival.h"
#include "content/FileCheck.h"
#include "content/PackedStage.h"
#include "content/ResourceRoot.h"
#include "content/Sha256.h"

namespace ts {
namespace {

constexpr const char* kStage = R"({"objects": []})";

using Files = std::vector<ArchiveInput>;

// The last value of each input asks for deflating when true and for storing as is when false.
// Other tests rely on the order here: the sound is element 1 and also the last one, so `[1]` and
// `pop_back` reach it.
Files GoodFiles() { return {{"stage.json", kStage, true}, {"Audio/a.wav", std::string(1000, 'a'), true}}; }

// `files` with their manifest first, as the packer makes them; `format` and the files it lists
// are the manifest's.
std::string Packed(Files files, int format = kPackFormat, const Files* listed = nullptr) {
    // The names and hashes come from `listed` when it is given, while the archive still holds
    // `files`. That split is how a test gets a member the manifest does not know, or one whose
    // hash is of other bytes.
    PackManifest m;
    m.format = format;
    m.name = "Test";
    m.author = "Ann";
    m.version = "2.1";
    m.madeWith = "toystage 9.9";
    for (const ArchiveInput& f : listed ? *listed : files) m.files[f.name] = Sha256Hex(f.bytes);
    // Inserted only after the hashing loop, so the manifest does not list itself. `files` is a
    // copy, and the caller's list stays as it was.
    files.insert(files.begin(), {std::string(kManifestName), ManifestText(m), true});
    std::string bytes;
    EXPECT_EQ(WriteArchive(files, bytes), "");
    return bytes;
}

// The central directory entry of `name`: where its fields are patched.
size_t Central(const std::string& zip, const std::string& name) {
    // PK\1\2 starts each central directory entry, and the member's name follows 46 bytes of fixed
    // fields. The local headers start with another signature, so a patch made here leaves them
    // with the true values.
    for (size_t at = zip.find("PK\1\2"); at != std::string::npos; at = zip.find("PK\1\2", at + 1))
        if (zip.compare(at + 46, name.size(), name) == 0) return at;
    ADD_FAILURE() << name << " has no directory entry";
    return 0;
}

// Zip fields are little-endian: 999 is 0x3E7 and goes in as E7 03 00 00. The four bytes are
// overwritten in place, so no offset in the archive moves.
void Put32(std::string& zip, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) zip[at + i] = char((v >> (8 * i)) & 0xff);
}

// Returns the refusal, or an empty string when the pack opens. It also checks that a null pack and
// an error message come together, never one alone. The pack closes on return, which frees its path
// for the next case.
std::string Open(const std::string& bytes) {
    std::string error;
    auto pack = PackedStage::FromBytes(bytes, "/nowhere/t.toystage", error);
    EXPECT_EQ(pack == nullptr, !error.empty());
    return pack ? "" : error;
}

TEST(PackedStage, OpensAndReadsAsAFolderDoes) {
    std::string error;
    auto pack = PackedStage::FromBytes(Packed(GoodFiles()), "/nowhere/t.toystage", error);
    ASSERT_TRUE(pack) << error;
    EXPECT_EQ(pack->manifest().name, "Test");
    EXPECT_EQ(pack->manifest().author, "Ann");
    EXPECT_EQ(pack->manifest().version, "2.1");
    // Members come sorted by name, not in the order they were packed: 'A' sorts before 'm' and
    // 's'. The manifest counts as a member here, but ResourceRoot::Files below leaves it out.
    EXPECT_EQ(pack->members(), (std::vector<std::string>{"Audio/a.wav", "manifest.json", "stage.json"}));

    // The resource layer's readers meet its files by their names inside it.
    std::string text;
    EXPECT_EQ(ReadWholeFile("/nowhere/t.toystage/stage.json", text), "");
    EXPECT_EQ(text, kStage);
    EXPECT_EQ(FileProblem("/nowhere/t.toystage/Audio/b.wav"), "there is no such file");
    EXPECT_EQ(FileProblem("/nowhere/t.toystage/Audio"), "it is a folder");
    // The limit is 10 bytes and the file has 1000. The message gives the limit in whole MiB, hence
    // the 0.
    EXPECT_EQ(FileProblem("/nowhere/t.toystage/Audio/a.wav", 10), "it is larger than 0 MiB");

    {
        // The root is scoped so that it ends before the pack it points to is closed.
        ResourceRoot root("/nowhere/t.toystage");
        ASSERT_EQ(root.packed(), pack.get());
        // The extensions are tried in turn: there is no Audio/a.ogg, so .wav is the one that
        // matches.
        EXPECT_EQ(root.Resolve("Audio/a", {".ogg", ".wav"}), std::filesystem::path("/nowhere/t.toystage/Audio/a.wav"));
        std::string why;
        // Refused on the spelling alone, although the path would lead back to stage.json, which
        // the pack does hold.
        EXPECT_FALSE(root.Resolve("Audio/../stage.json", {}, &why));
        EXPECT_EQ(why, "is malformed: it goes up with '..'; resource paths stay inside the stage folder");
        EXPECT_FALSE(root.Resolve("Audio/b", {".wav"}, &why));
        EXPECT_EQ(why, "not found");
        EXPECT_EQ(root.Files(), (std::vector<std::string>{"Audio/a.wav", "stage.json"}));
    }

    pack.reset();  // closed: its names name nothing any more
    EXPECT_EQ(FileProblem("/nowhere/t.toystage/stage.json"), "there is no such file");
}

// Whole archives are compared, headers and directory included, so every field must follow from the
// input alone.
TEST(PackedStage, TheSameFilesMakeTheSameBytes) { EXPECT_EQ(Packed(GoodFiles()), Packed(GoodFiles())); }

TEST(PackedStage, RefusesEveryBrokenOrHostileArchiveAndSaysWhy) {
    const std::string good = Packed(GoodFiles());
    // The extra files get manifest entries with true hashes as well, so a refusal can only be
    // about their names or sizes.
    auto with = [](Files extra) {
        Files files = GoodFiles();
        files.insert(files.end(), extra.begin(), extra.end());
        return Packed(files);
    };
    // Offsets count from the start of the directory entry: 8 holds the flags, with bit 0 for
    // encryption, 24 the inflated size, and 38 the external attributes. The upper 16 bits of those
    // are the Unix mode, and 0120777 is the mode of a symbolic link.
    auto patched = [&](const std::string& name, std::function<void(std::string&, size_t)> patch) {
        std::string zip = good;
        patch(zip, Central(zip, name));
        return zip;
    };
    const std::string zeros(20 << 20, '\0');  // deflates more than a thousand to one
    // Used as the manifest's list only: it lacks the sound, while the archive still holds it.
    Files noManifestEntry = GoodFiles();
    noManifestEntry.pop_back();
    Files damaged = GoodFiles();
    // One byte changes and the length does not, so the sizes agree and only the hash can tell.
    damaged[1].bytes[0] = 'b';
    const Files files = GoodFiles();
    struct Case {
        const char* what;
        std::string bytes;
        std::string says;
    } cases[] = {
        {"not an archive", "just some text", "it is not a zip archive, or it is cut short"},
        {"cut short", good.substr(0, good.size() / 2), "it is not a zip archive, or it is cut short"},
        {"its end cut", good.substr(0, good.size() - 5), "it is not a zip archive, or it is cut short"},
        {"a member going up", with({{"../up.wav", "x", true}}),
         "the member '../up.wav' is refused: it goes up with '..'"},
        {"an absolute member", with({{"/etc/passwd", "x", true}}),
         "the member '/etc/passwd' is refused: it is absolute"},
        {"a backslash", with({{"Audio\\b.wav", "x", true}}), "is refused: it holds a backslash"},
        {"two of one name", with({{"Audio/a.wav", "again", true}}), "two members are named 'Audio/a.wav'"},
        {"a file and a folder", with({{"Audio", "x", true}}), "the member 'Audio' is a file and a folder at once"},
        {"a link", patched("Audio/a.wav", [](std::string& z, size_t at) { Put32(z, at + 38, 0120777u << 16); }),
         "the member 'Audio/a.wav' is a link; a packed stage holds files only"},
        {"encrypted", patched("Audio/a.wav", [](std::string& z, size_t at) { z[at + 8] |= 1; }),
         "the member 'Audio/a.wav' is encrypted"},
        {"an archive bomb", with({{"Audio/zeros.wav", zeros, true}}),
         "the member 'Audio/zeros.wav' inflates 20" /* bytes */},
        {"a claim past the limits",
         patched("Audio/a.wav", [](std::string& z, size_t at) { Put32(z, at + 24, 300u << 20); }),
         "the member 'Audio/a.wav' inflates to 300 MiB; a member is at most 256 MiB"},
        {"a directory giving a smaller size",
         patched("Audio/a.wav", [](std::string& z, size_t at) { Put32(z, at + 24, 999); }),
         "Audio/a.wav: cannot be read: its header in the archive does not agree with its directory entry"},
        {"a directory giving a larger size",
         patched("Audio/a.wav", [](std::string& z, size_t at) { Put32(z, at + 24, 5000); }),
         "Audio/a.wav: cannot be read: its header in the archive does not agree with its directory entry"},
        {"no stage.json", Packed({{"Audio/a.wav", "x", true}}), "it holds no stage.json: not a packed stage"},
        {"no manifest",
         [] {
             // Calls WriteArchive directly, since Packed would add a manifest.
             std::string z;
             WriteArchive(GoodFiles(), z);
             return z;
         }(),
         "it holds no manifest.json: not a packed stage"},
        {"a newer format", Packed(GoodFiles(), kPackFormat + 1),
         "it is packed in format 2 (made with toystage 9.9); this toystage reads format 1: open it with a newer one"},
        {"a member the manifest leaves out", Packed(GoodFiles(), kPackFormat, &noManifestEntry),
         "the member 'Audio/a.wav' is not in its manifest"},
        {"a member not as hashed", Packed(damaged, kPackFormat, &files),
         "Audio/a.wav: its bytes do not match the hash its manifest gives"},
    };
    // `says` needs to be only a part of the message, so the cases can leave out the wording around
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Open(c.bytes).find(c.says), std::string::npos) << Open(c.bytes);
    }
    // The table checks how this message begins; this checks its end, past the byte counts that
    // depend on the compressor.
    EXPECT_NE(Open(with({{"Audio/zeros.wav", zeros, true}})).find("more than 100 to 1: refused as an archive bomb"),
              std::string::npos);
}

// Where files arrive over a network, a pack opens on its directory and manifest alone, each
// member waited for and checked against its hash as it is read: one damaged is refused by its
// name and the others read.
TEST(PackedStage, WhileArrivingEachMemberIsCheckedAsItIsRead) {
    // Static, so the lambda below can reach it without a capture. It keeps its contents between
    // runs in one process and is cleared first.
    static std::vector<std::string> awaited;
    awaited.clear();
    // Must be set before the pack is opened: without a wait function, the same damaged sound makes
    // FromBytes refuse the whole pack, as the table above shows.
    FileArrival::SetWait([](const std::filesystem::path& f) { awaited.push_back(f.generic_string()); });
    Files damaged = GoodFiles();
    damaged.push_back({"Image/a.png", "picture", false});
    // Copied before the damage, so the manifest keeps the hash of the good sound. The picture is
    // already in both lists.
    Files listed = damaged;
    damaged[1].bytes[0] = 'b';
    std::string error;
    auto pack = PackedStage::FromBytes(Packed(damaged, kPackFormat, &listed), "/nowhere/t.toystage", error);
    ASSERT_TRUE(pack) << error;
    std::string bytes;
    EXPECT_EQ(pack->Read("Image/a.png", bytes, kMaxPackedFile), "");
    EXPECT_EQ(bytes, "picture");
    EXPECT_EQ(pack->Read("Audio/a.wav", bytes, kMaxPackedFile),
              "its bytes do not match the hash its manifest gives (the archive is damaged, or it came cut short)");
    // A failed read empties the output, which still held "picture" from the read before.
    EXPECT_EQ(bytes, "");
    // The wait function is shared by the whole process and would change how later tests open their
    // packs.
    FileArrival::SetWait(nullptr);
    // The manifest is awaited on opening, then each member when it is read. stage.json is not in
    // the list because nothing read it.
    EXPECT_EQ(awaited, (std::vector<std::string>{"/nowhere/t.toystage/manifest.json", "/nowhere/t.toystage/Image/a.png",
                                                 "/nowhere/t.toystage/Audio/a.wav"}));
}

// A look at a member's header reads it where it lies: stored or deflated, at any offset, back
// and forth, the end where its size says.
TEST(PackedStage, AMemberReadsInPlaceAtAnyOffset) {
    std::string big;
    // Gives 588,890 bytes of running numbers, so a read from a wrong offset brings back different
    // text.
    for (int i = 0; i < 100000; ++i) big += std::to_string(i) + ",";
    Files files = GoodFiles();
    // The same bytes go in twice, deflated here and stored below, so both ways of reading must
    // give equal results.
    files.push_back({"Audio/big.wav", big, true});
    files.push_back({"Image/big.png", big, false});
    std::string error;
    auto pack = PackedStage::FromBytes(Packed(files), "/nowhere/t.toystage", error);
    ASSERT_TRUE(pack) << error;
    for (const char* name : {"/nowhere/t.toystage/Audio/big.wav", "/nowhere/t.toystage/Image/big.png"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<std::istream> in = OpenContentStream(name);
        ASSERT_TRUE(in);
        in->seekg(0, std::ios::end);
        EXPECT_EQ(size_t(in->tellg()), big.size());
        // The order jumps far ahead, back to the start, near the end and back again. Going back is
        // the hard case for a deflated member, whose bytes come out only in sequence.
        for (size_t at : {size_t(400000), size_t(5), big.size() - 7, size_t(70000)}) {
            std::string got(7, '\0');
            // A seek does nothing while the fail bit is set, so one failed read would spoil the
            // offsets after it.
            in->clear();
            in->seekg(std::streamoff(at));
            in->read(got.data(), 7);
            EXPECT_EQ(got, big.substr(at, 7)) << at;
        }
        // Ten bytes are asked for where three remain: the read must stop at the member's end and
        // not run on into the archive's next bytes.
        in->seekg(std::streamoff(big.size() - 3));
        std::string end(10, '\0');
        in->read(end.data(), 10);
        EXPECT_EQ(in->gcount(), 3);
    }
}

TEST(PackedStage, AFileOnDiskThatIsNoArchiveSaysSo) {
    std::string error;
    // Open goes to the disk, unlike FromBytes. The path does not exist, and the system's own words
    // must reach the message.
    EXPECT_FALSE(PackedStage::Open("/nowhere/at/all.toystage", error));
    EXPECT_EQ(error, "cannot be read: No such file or directory");
}

}  // namespace
}  // namespace ts
