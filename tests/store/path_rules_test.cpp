/*
 * Pins down how paths are cleaned, compared, split and turned into draft file names under Windows
 * and POSIX rules. The style is passed to the calls explicitly, so both sets of rules are tested
 * on one machine. The operations build on each other: the key of a path is its normalized form,
 * lower-cased for Windows, the hash is taken from the key, and the draft file name contains the
 * hash. A change in normalizing can therefore change the name under which a path's draft is
 * stored.
 */
#include "store/path_rules.h"

#include "support/qt_printers.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

struct NormalizeCase {
    PathStyle style;
    const char* path;
    const char* normalized;
};

TEST(PathRules, Normalize) {
    // Normalizing works on the text and keeps letter case. In "..\a\..\..\b.pdf" the second ".."
    // cancels "a", while the third has only a leading ".." before it and stays, giving
    // "..\..\b.pdf". Under a root there is nothing to climb to, so "C:\..\a.pdf" loses its "..". A
    // backslash separates folders only in the Windows style, and an empty path becomes ".".
    const NormalizeCase cases[] = {
        {PathStyle::windows, "C:\\Docs\\Report.pdf", "C:\\Docs\\Report.pdf"},
        {PathStyle::windows, "c:/docs/./Report.PDF", "c:\\docs\\Report.PDF"},
        {PathStyle::windows, "C:\\\\Docs//\\Sub\\", "C:\\Docs\\Sub"},
        {PathStyle::windows, "C:\\Docs\\Old\\..\\New\\.\\a.pdf", "C:\\Docs\\New\\a.pdf"},
        {PathStyle::windows, "C:\\..\\a.pdf", "C:\\a.pdf"},
        {PathStyle::windows, "C:\\", "C:\\"},
        {PathStyle::windows, "\\\\server\\share\\x\\..\\y.pdf", "\\\\server\\share\\y.pdf"},
        {PathStyle::windows, "//server/share/y.pdf", "\\\\server\\share\\y.pdf"},
        {PathStyle::windows, "\\Docs\\a.pdf", "\\Docs\\a.pdf"},
        {PathStyle::windows, "..\\a\\..\\..\\b.pdf", "..\\..\\b.pdf"},
        {PathStyle::windows, "a/./", "a"},
        {PathStyle::windows, "report.pdf", "report.pdf"},
        {PathStyle::windows, "", "."},
        {PathStyle::posix, "/home/ann//docs/./a.pdf", "/home/ann/docs/a.pdf"},
        {PathStyle::posix, "/home/ann/old/../a.pdf", "/home/ann/a.pdf"},
        {PathStyle::posix, "/../a.pdf", "/a.pdf"},
        {PathStyle::posix, "/docs/", "/docs"},
        {PathStyle::posix, "/", "/"},
        {PathStyle::posix, "../x/../../y", "../../y"},
        {PathStyle::posix, "dir\\file.pdf", "dir\\file.pdf"},
        {PathStyle::posix, "./", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathRules::normalize(QString::fromUtf8(c.path), c.style).toStdString(),
                  c.normalized)
            << c.path;
    }
}

TEST(PathRules, Equal) {
    struct Case {
        PathStyle style;
        const char* a;
        const char* b;
        bool equal;
    };
    const QString here = QDir::currentPath();
    // A named string, because the case table keeps only the pointer from c_str() and the text must
    // outlive it.
    const std::string inHere = (here + "/notes.pdf").toStdString();
    // Windows paths match whatever their letter case, POSIX paths only exactly. A relative path
    // counts as lying in the current directory, so "notes.pdf" equals its absolute form.
    const Case cases[] = {
        {PathStyle::windows, "C:\\Docs\\A.pdf", "c:/docs/a.pdf", true},
        {PathStyle::windows, "C:\\Docs\\A.pdf", "C:\\Docs\\Sub\\..\\A.PDF", true},
        {PathStyle::windows, "C:\\Docs\\A.pdf", "D:\\Docs\\A.pdf", false},
        {PathStyle::posix, "/docs/a.pdf", "/docs//./a.pdf", true},
        {PathStyle::posix, "/docs/A.pdf", "/docs/a.pdf", false},
        {PathStyle::posix, "notes.pdf", inHere.c_str(), true},
        {PathStyle::posix, "./notes.pdf", "notes.pdf", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathRules::equal(QString::fromUtf8(c.a), QString::fromUtf8(c.b), c.style),
                  c.equal)
            << c.a << " ~ " << c.b;
    }
}

TEST(PathRules, BaseName) {
    EXPECT_EQ(PathRules::baseName("C:\\Users\\Ann\\My Report.PDF", PathStyle::windows),
              "My Report.PDF");
    EXPECT_EQ(PathRules::baseName("C:/Users/Ann/x.pdf", PathStyle::windows), "x.pdf");
    // A trailing separator does not make the name empty: the last named part is returned.
    EXPECT_EQ(PathRules::baseName("/home/ann/docs/", PathStyle::posix), "docs");
    EXPECT_EQ(PathRules::baseName("dir\\file.pdf", PathStyle::posix), "dir\\file.pdf");
    EXPECT_EQ(PathRules::baseName("report.pdf", PathStyle::posix), "report.pdf");
}

TEST(PathRules, DirName) {
    // The folder is cut from the path as written, not normalized first: "C:/docs//sub/" gives
    // "C:/docs" with its forward slashes. A root keeps its separator, and a bare file name gives
    // ".".
    const std::tuple<PathStyle, const char*, const char*> cases[] = {
        {PathStyle::windows, "C:\\docs\\report.final.pdf", "C:\\docs"},
        {PathStyle::windows, "C:/docs//sub/", "C:/docs"},
        {PathStyle::windows, "C:\\report.pdf", "C:\\"},
        {PathStyle::windows, "report.pdf", "."},
        {PathStyle::posix, "/home/ann/a.pdf", "/home/ann"},
        {PathStyle::posix, "/a.pdf", "/"},
        {PathStyle::posix, "docs/a.pdf", "docs"},
        {PathStyle::posix, "a.pdf", "."},
    };
    for (const auto& [style, path, dir] : cases) {
        EXPECT_EQ(PathRules::dirName(QString::fromUtf8(path), style).toStdString(), dir) << path;
    }
}

TEST(PathRules, KeyAndHash) {
    EXPECT_EQ(PathRules::keyHash("abc"), "1a47e90b");
    // With no code units to mix in, this is the value the hash starts from.
    EXPECT_EQ(PathRules::keyHash(""), "811c9dc5");
    // Each UTF-16 code unit is mixed in whole, not byte by byte.
    EXPECT_EQ(PathRules::keyHash(QStringLiteral("é")), "6c0b6c44");
    // This character lies outside the 16-bit range, so two surrogate units are mixed in.
    EXPECT_EQ(PathRules::keyHash(QStringLiteral("🙂")), "8d31631e");

    EXPECT_EQ(PathRules::pathKey("C:\\Docs\\Report.pdf", PathStyle::windows),
              PathRules::pathKey("c:/docs/./Report.PDF", PathStyle::windows));
    EXPECT_EQ(PathRules::pathKey("C:/Docs/Report.PDF", PathStyle::windows), "c:\\docs\\report.pdf");
    EXPECT_EQ(PathRules::pathKey("/Docs//Report.PDF", PathStyle::posix), "/Docs/Report.PDF");
    // Equals the hash of "abc" above: the key is lower-cased but, unlike in equal, not resolved
    // against the current directory.
    EXPECT_EQ(PathRules::pathHash("ABC", PathStyle::windows), "1a47e90b");
}

TEST(PathRules, DraftFileName) {
    // The readable part comes from the base name, with each run of other characters turned into
    // one underscore: " (" gives "_" and ")" gives "_". The hash covers the whole path, so files
    // of the same name in different folders get different hash input.
    const QString path = QStringLiteral("C:\\Users\\Ann\\My Report (draft 2).pdf");
    EXPECT_EQ(PathRules::draftFileName(path, PathStyle::windows),
              "draft-" + PathRules::pathHash(path, PathStyle::windows) +
                  "-My_Report_draft_2_.pdf.json");
    // Accented letters are replaced too: "É" gives "_", the run "é ü" gives a single "_", and "~"
    // another, leaving "_t_ber_.pdf".
    EXPECT_EQ(PathRules::draftFileName("/docs/Été über~.pdf", PathStyle::posix),
              "draft-" + PathRules::pathHash("/docs/Été über~.pdf", PathStyle::posix) +
                  "-_t_ber_.pdf.json");
    EXPECT_EQ(PathRules::draftFileName("plain.pdf", PathStyle::posix),
              "draft-" + PathRules::keyHash("plain.pdf") + "-plain.pdf.json");
}

} // namespace
} // namespace quirewell
