// The desktop's file lists: the targets other programs put on the
// clipboard, read and written.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/os/desktop_files.h"
#include "platform/os/tests/clipboard_offer.h"

using namespace os;
using namespace os_test;

// An address gives a path when its scheme is file, in either letter case, and its host is empty or
// exactly localhost; other addresses give nothing. Escapes are decoded once: "a%20b%25.txt"
// becomes "a b%.txt", the %25 ending as a plain percent sign. A slash at the end is dropped,
// except where it is the whole path.
TEST(DesktopFiles, FileAddressesDecodeAndOthersAreIgnored) {
    const std::string longName(300, 'n'); // longer than any fixed buffer would keep
    const struct {
        std::string uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///home/me/a.txt", "/home/me/a.txt"},
        {"file:///home/me/a%20b%25.txt", "/home/me/a b%.txt"},
        {"FILE:///tmp/x", "/tmp/x"},
        {"file://localhost/tmp/x", "/tmp/x"},
        {"file:///tmp/%E8%B5%84%E6%96%99", "/tmp/资料"},
        {"file:///tmp/dir/", "/tmp/dir"},
        {"file:///", "/"},
        {"file:///tmp/" + longName, "/tmp/" + longName},
        {"file://otherhost/tmp/x", std::nullopt},
        {"file://localhostx/tmp/x", std::nullopt},
        {"http://example.com/a.txt", std::nullopt},
        {"smb://server/share/a.txt", std::nullopt},
        {"file:tmp/x", std::nullopt},
        {"file:///tmp/a%2Fb", std::nullopt},                // a separator inside a name
        {"file:///tmp/a%00b", std::nullopt},                // a NUL inside a name
        {std::string("file:///tm\0p/a", 14), std::nullopt}, // a raw NUL: "/tm" to the system
        {"file:///tmp/a%4", std::nullopt},                  // a cut-short escape
        {"file:///tmp/a%zz", std::nullopt},
        {"file:///tmp/a?b", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PathOfFileUri(c.uri), c.path) << c.uri;
}

// The second path holds '#', '?' and '%' as plain characters of a name. Unescaped, the first two
// would end the path part of an address, and "%e" would be read as a broken escape, so the way
// back to the same path depends on all three being encoded.
TEST(DesktopFiles, WrittenAddressesReadBackUnchanged) {
    const std::vector<std::string> paths = {"/home/me/plain.txt", "/tmp/a b#c?d%e",
                                            "/tmp/资料/tief 深", "/tmp/'quote\"&;\\"};
    for (const std::string &p : paths) {
        std::string uri = FileUriOf(p);
        EXPECT_EQ(uri.find_first_of(" #?\"\\"), std::string::npos) << uri;
        EXPECT_EQ(PathOfFileUri(uri), p) << uri;
    }
    // The two list forms differ in their line ends: a uri-list closes each address with CRLF,
    // while the copied-files text starts with the verb on its own line, separates with a bare LF
    // and has none at the end.
    EXPECT_EQ(FileUriOf("/a b"), "file:///a%20b");
    EXPECT_EQ(UriListOf({"/a", "/b c"}), "file:///a\r\nfile:///b%20c\r\n");
    EXPECT_EQ(CopiedFilesOf(false, {"/a"}), "copy\nfile:///a");
    EXPECT_EQ(CopiedFilesOf(true, {"/a", "/b"}), "cut\nfile:///a\nfile:///b");
    EXPECT_EQ(PathsOfUriList(UriListOf(paths)), paths);
}

// Of the five lines in the first list, the comment, the empty line and the http address are passed
// over without failing the rest, which leaves /a and /b c.
TEST(DesktopFiles, UriListLinesCommentsAndLineEnds) {
    EXPECT_EQ(PathsOfUriList("# a comment\r\nfile:///a\r\n\r\nhttp://x/y\r\nfile:///b%20c\r\n"),
              (std::vector<std::string>{"/a", "/b c"}));
    EXPECT_EQ(PathsOfUriList("file:///a\nfile:///b"), (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(PathsOfUriList("file:///a\r\n\0"), (std::vector<std::string>{"/a"}));
    EXPECT_TRUE(PathsOfUriList("").empty());
}

// The copied-files target wins over a uri-list offered beside it: the second case lists /a and /b
// in one and /a in the other, and expects /a alone. A uri-list counts as files only together with
// KDE's marker, whose "1" means cut and "0" copy.
TEST(DesktopFiles, WhichOffersAreFilesAndWhetherTheyWereCut) {
    const std::string list = "file:///a\r\nfile:///b\r\n";
    const struct {
        const char *what;
        Contents offer;
        std::optional<bool> cut; // nothing: not files
        std::vector<std::string> paths;
    } cases[] = {
        {"copied in a file manager",
         {{kCopiedFilesTarget, "copy\nfile:///a\nfile:///b"}},
         false,
         {"/a", "/b"}},
        {"cut in a file manager",
         {{kCopiedFilesTarget, "cut\nfile:///a"}, {kUriListTarget, list}},
         true,
         {"/a"}},
        {"with CRLF and a trailing newline",
         {{kCopiedFilesTarget, "cut\r\nfile:///a\r\n"}},
         true,
         {"/a"}},
        {"non-file addresses left out",
         {{kCopiedFilesTarget, "copy\nhttps://x/y\nfile:///a"}},
         false,
         {"/a"}},
        {"neither copy nor cut", {{kCopiedFilesTarget, "move\nfile:///a"}}, std::nullopt, {}},
        {"KDE's cut marker", {{kUriListTarget, list}, {kKdeCutTarget, "1"}}, true, {"/a", "/b"}},
        {"KDE's marker saying copy",
         {{kUriListTarget, list}, {kKdeCutTarget, "0"}},
         false,
         {"/a", "/b"}},
        {"a bare uri-list", {{kUriListTarget, list}}, std::nullopt, {}},
        {"text", {{"UTF8_STRING", "file:///a"}}, std::nullopt, {}},
        {"nothing", {}, std::nullopt, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Targets targets = TargetsOf(c.offer);
        std::optional<DesktopFiles> files = ReadDesktopFiles(targets, Reader(c.offer));
        // Stops the test on a mismatch, so past the check for no files below, c.cut is known to
        // hold a value and may be dereferenced.
        ASSERT_EQ(files.has_value(), c.cut.has_value());
        if (!files)
            continue;
        EXPECT_TRUE(OffersDesktopFiles(targets));
        EXPECT_EQ(files->cut, *c.cut);
        EXPECT_EQ(files->paths, c.paths);
    }
    EXPECT_FALSE(OffersDesktopFiles({kUriListTarget}));
}
