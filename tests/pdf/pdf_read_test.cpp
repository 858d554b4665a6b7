/*
 * Builds small PDFs in memory, reads them back through PdfOutlineService and compares the outline
 * as text, a line for a bookmark with its page after the @. Targets handed to the builder count
 * pages from 0 while the outline read counts from 1, so Target::dest(4) is expected as @5. Where
 * the builder cannot express a defect, a test changes the objects through topEntries() or qpdf()
 * before build(), or patches the finished bytes. Later tests hold reading in parts to the result
 * of reading whole, and check which error damaged, foreign or password-protected bytes give. A
 * bookmark whose target leads to no page reads as page 1.
 */
#include "pdf/pdf_error.h"
#include "pdf/pdf_outline_service.h"

#include "support/book_pdf.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quirewell {
namespace {

using testing::Bookmark;
using testing::canonicalOutline;
using testing::PdfBuilder;
using testing::printOutline;
using testing::Target;
using Where = Target::Where;

// The title is a plain string here, so a bookmark with no title at all cannot be made this way;
// TitlesAreDecodedAsTextStrings writes that one out with std::nullopt.
Bookmark mark(std::string title, Target target, std::vector<Bookmark> children = {}) {
    return {std::move(title), std::move(target), std::move(children)};
}

TEST(PdfRead, DocumentWithoutOutline) {
    const auto loaded = PdfOutlineService::load(PdfBuilder().addPages(3).build());
    EXPECT_EQ(loaded.pageCount, 3);
    EXPECT_TRUE(loaded.outline.empty());
}

// The lambdas take a Target by value and hand back the changed copy, so they can be wrapped around
// each other and around named(). Only one property differs from the plain target each time, which
// ties a failing line to that property.
TEST(PdfRead, EachKindOfDestination) {
    auto named = [](std::string name, int page, Where where) {
        return Target::named(std::move(name), page, where);
    };
    auto asString = [](Target t) {
        t.nameAsString = true;
        return t;
    };
    auto asName = [](Target t) {
        t.nameAsString = false;
        return t;
    };
    auto viaGoTo = [](Target t) {
        t.viaGoTo = true;
        return t;
    };
    auto asDictionary = [](Target t) {
        t.valueAsDictionary = true;
        return t;
    };
    // The bookmark keeps its name but nothing defines it. Its target still carries page index 6,
    // which would read as @7 if it were used, so the expected @1 proves that the lookup failed and
    // fell back.
    auto undefined = [](Target t) {
        t.defined = false;
        return t;
    };

    PdfBuilder pdf;
    pdf.addPages(10).addOutline({
        mark("explicit page 5", Target::dest(4)),
        mark("explicit first page", Target::dest(0)),
        mark("GoTo last page", Target::goTo(9)),
        mark("no destination", Target::none()),
        mark("URI action", Target::uri("https://example.org/")),
        mark("name in /Dests", named("ch1", 2, Where::dests)),
        mark("string in /Dests", asString(named("ch2", 3, Where::dests))),
        mark("string in the name tree", named("sec.1", 5, Where::nameTree)),
        mark("name in the name tree", asName(named("sec.2", 6, Where::nameTree))),
        mark("GoTo a name", viaGoTo(named("sec.3", 7, Where::nameTree))),
        mark("dictionary with /D", asDictionary(named("ch3", 8, Where::dests))),
        mark("tree value with /D", asDictionary(named("sec.4", 1, Where::nameTree))),
        mark("unknown name", undefined(named("nowhere", 6, Where::nameTree))),
    });
    const auto loaded = PdfOutlineService::load(pdf.build());

    // Five of the expected lines say @1 for different reasons: an explicit first page, no
    // destination, a URI action and an unknown name, while "tree value with /D" on @2 is a real
    // lookup of index 1. A change to the fallback page would therefore leave "explicit first page"
    // alone and move the other three.
    EXPECT_EQ(loaded.pageCount, 10);
    EXPECT_EQ(printOutline(loaded.outline), canonicalOutline(R"(
        explicit page 5 @5
        explicit first page @1
        GoTo last page @10
        no destination @1
        URI action @1
        name in /Dests @3
        string in /Dests @4
        string in the name tree @6
        name in the name tree @7
        GoTo a name @8
        dictionary with /D @9
        tree value with /D @2
        unknown name @1
    )"));
}

// The bookmark starts out on index 2, so it would read as @3 if the replaced element had no
// effect.
TEST(PdfRead, DestinationOnAnObjectThatIsNoPageReadsAsPageOne) {
    PdfBuilder pdf;
    pdf.addPages(4).addOutline({mark("stray", Target::dest(2))});
    // The dictionary is made indirect so that the destination holds a reference, as it does for a
    // real page. What sets it apart is that the page tree does not contain it.
    auto stray = pdf.qpdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
    // The handles from topEntries() refer to the builder's own objects, so the change is part of
    // what build() writes afterwards.
    pdf.topEntries()[0].getKey("/Dest").setArrayItem(0, stray);
    EXPECT_EQ(printOutline(PdfOutlineService::load(pdf.build()).outline), "stray @1\n");
}

// The encoding is told by the first bytes of a title: a UTF-16 or UTF-8 byte order mark, or
// neither, which means PDFDocEncoding. In the last case \x80 is a bullet and \x93 the fi ligature,
// not the characters Latin-1 or Windows-1252 would give.
TEST(PdfRead, TitlesAreDecodedAsTextStrings) {
    PdfBuilder pdf;
    pdf.addPages(1).addOutline({
        {std::nullopt, Target::dest(0), {}},
        mark(testing::utf16Title(u"Глава 1 · 第一章 🙂"), Target::dest(0)),
        mark("Caf\xE9 \x80 \x93", Target::dest(0)), // PDFDocEncoding: é, bullet, fi ligature
        mark("\xEF\xBB\xBFUTF-8 \xC3\xBC", Target::dest(0)),
        mark("", Target::dest(0)),
    });
    const auto outline = PdfOutlineService::load(pdf.build()).outline;
    ASSERT_EQ(outline.size(), 5U);
    // A missing title and an empty one both end up here as empty text. QString compares null and
    // empty as equal, so this check does not tell the two apart.
    EXPECT_EQ(outline[0]->title, QString());
    EXPECT_EQ(outline[1]->title, QStringLiteral("Глава 1 · 第一章 🙂"));
    EXPECT_EQ(outline[2]->title, QStringLiteral("Café • ﬁ"));
    EXPECT_EQ(outline[3]->title, QStringLiteral("UTF-8 ü"));
    EXPECT_EQ(outline[4]->title, QString());
}

// Depths of one to four levels are mixed, with a return from the deepest entry straight to the top
// level, so that a level lost or an entry hung under the wrong parent changes the indentation.
TEST(PdfRead, NestingAndOrderAtEveryDepth) {
    PdfBuilder pdf;
    pdf.addPages(9).addOutline({
        mark("Part I", Target::dest(0),
             {mark("Chapter 1", Target::dest(1),
                   {mark("1.1", Target::dest(2)), mark("1.2", Target::dest(3))}),
              mark("Chapter 2", Target::dest(4))}),
        mark("Part II", Target::dest(5),
             {mark("Chapter 3", Target::dest(6),
                   {mark("3.1", Target::dest(7), {mark("3.1.1", Target::dest(8))})})}),
        mark("Index", Target::dest(8)),
    });
    EXPECT_EQ(printOutline(PdfOutlineService::load(pdf.build()).outline), canonicalOutline(R"(
        Part I @1
          Chapter 1 @2
            1.1 @3
            1.2 @4
          Chapter 2 @5
        Part II @6
          Chapter 3 @7
            3.1 @8
              3.1.1 @9
        Index @9
    )"));
}

// Three links lead back at once, and the read must still end and show each of the four bookmarks
// once.
TEST(PdfRead, LinksBackToReadEntriesEndTheirList) {
    PdfBuilder pdf;
    pdf.addPages(3).addOutline({
        mark("A", Target::dest(0), {mark("A1", Target::dest(1))}),
        mark("B", Target::dest(1)),
        mark("C", Target::dest(2)),
    });
    auto top = pdf.topEntries();
    top[2].replaceKey("/Next", top[0]);                   // C -> A: the top list loops
    // The expected outline keeps B on the top level and not under A1, so the list of siblings has
    // to be read before the children of its entries. Going down first would meet B here, and the
    // top list would then end at A when it reached B.
    top[0].getKey("/First").replaceKey("/First", top[1]); // A1's child is B, already read
    top[0].getKey("/First").replaceKey("/Next", top[0]);  // A1 -> A
    EXPECT_EQ(printOutline(PdfOutlineService::load(pdf.build()).outline), canonicalOutline(R"(
        A @1
          A1 @2
        B @2
        C @3
    )"));
}

// The outline read in parts, put together as a window puts it together: the top level first,
// then each top-level item whole in its place.
struct ReadInParts {
    // Filled step by step by the callbacks, and replaced as one when the outline is read anew.
    LoadedPdf loaded;
    // Set when loadInParts handed back a complete outline, which then counts instead of the parts.
    bool readAnew = false;
    // Counts the calls of the whole callback, including those whose items a new read later
    // replaces.
    int parts = 0;
};

// The callbacks write into a local through references, so they must all have run by the time
// loadInParts returns. Their order matters too: head replaces the whole LoadedPdf with its
// outline, topLevel sets the list, and whole then fills places in that list.
ReadInParts readInParts(const QByteArray& bytes) {
    ReadInParts read;
    PdfOutlineService::Parts parts;
    parts.head = [&](LoadedPdf head) { read.loaded = std::move(head); };
    parts.topLevel = [&](OutlineList items) {
        EXPECT_TRUE(std::all_of(items.begin(), items.end(),
                                [](const auto& item) { return item->children.empty(); }));
        read.loaded.outline = std::move(items);
    };
    parts.whole = [&](std::size_t from, OutlineList items) {
        ++read.parts;
        for (std::size_t k = 0; k < items.size(); ++k) {
            // Items go to their place by index: with from at 2, three items replace numbers 2, 3
            // and 4. The bounds-checked at() throws if a part comes before the top level or
            // reaches past its end.
            read.loaded.outline.at(from + k) = items[k];
        }
    };
    PdfOutlineService::PartsRead end = PdfOutlineService::loadInParts(bytes, {}, parts);
    if (end.whole) {
        read.readAnew = true;
        read.loaded = std::move(*end.whole);
    } else {
        // The warnings are complete only at the end of the read, so without a new read they are
        // taken from the result and replace those that came with the head.
        read.loaded.warnings = std::move(end.warnings);
    }
    return read;
}

// Read in parts, an outline is what reading it whole gives, kept entries and origins and all;
// where the order of reading could change what is read (damage qpdf repaired, lists that link
// back), it is read anew, whole.
TEST(PdfRead, InPartsAnOutlineReadsAsWhole) {
    PdfBuilder named;
    named.addPages(10).addOutline({
        mark("Part I", Target::dest(1),
             {mark("name in /Dests", Target::named("ch1", 2, Where::dests)),
              mark("GoTo a name", Target::goTo(7))}),
        mark("in the name tree", Target::named("sec.1", 5, Where::nameTree),
             {mark("unknown name",
                   [] {
                       Target t = Target::named("nowhere", 6, Where::nameTree);
                       t.defined = false;
                       return t;
                   }())}),
        mark("no destination", Target::none()),
    });
    PdfBuilder looping;
    looping.addPages(3).addOutline({
        mark("A", Target::dest(0), {mark("A1", Target::dest(1))}),
        mark("B", Target::dest(1)),
        mark("C", Target::dest(2)),
    });
    auto top = looping.topEntries();
    top[2].replaceKey("/Next", top[0]);
    top[0].getKey("/First").replaceKey("/First", top[1]);
    QByteArray badXref = named.build();
    // "startxref" has nine letters and a line break follows it, so adding 10 lands on the first
    // digit of the offset. The last occurrence is the one a reader starts from.
    const qsizetype startxref = badXref.lastIndexOf("startxref") + 10;
    badXref.replace(startxref, badXref.indexOf('\n', startxref) - startxref, "12");
    // 5,000 bookmarks, packed, on pages of their own.
    testing::BookShape packed = testing::bigOutline(50);
    packed.pages = 60;

    const struct {
        const char* name;
        QByteArray bytes;
        // Together with the count below it tells when a new read was decided: the looping file had
        // already delivered one part, the rebuilt one none.
        bool readAnew;
        int parts;
    } cases[] = {
        {"named destinations and groups", named.build(), false, 1},
        {"no outline", PdfBuilder().addPages(2).build(), false, 0},
        {"a list that links back", looping.build(), true, 1},
        // Repaired as it opened, it is read whole at once.
        {"a cross-reference table qpdf rebuilt", badXref, true, 0},
        {"5,000 bookmarks packed in object streams", testing::bookPdf(packed), false, 2},
    };
    for (const auto& c : cases) {
        // The whole read is the reference, so this test checks that the two ways agree; whether
        // the outline itself is right is left to the other tests.
        const LoadedPdf whole = PdfOutlineService::load(c.bytes);
        const ReadInParts read = readInParts(c.bytes);
        EXPECT_EQ(read.readAnew, c.readAnew) << c.name;
        EXPECT_EQ(read.parts, c.parts) << c.name;
        // OriginKeys::all puts the origins into the JSON as well, so a part that lost track of
        // where an entry came from fails even when titles and pages agree.
        EXPECT_EQ(OutlineItem::listToJson(read.loaded.outline, OriginKeys::all).dump(),
                  OutlineItem::listToJson(whole.outline, OriginKeys::all).dump())
            << c.name;
        EXPECT_EQ(read.loaded.warnings, whole.warnings) << c.name;
        EXPECT_EQ(read.loaded.pageCount, whole.pageCount) << c.name;
        EXPECT_EQ(read.loaded.pageLabels.toJson().dump(), whole.pageLabels.toJson().dump())
            << c.name;
    }
}

TEST(PdfRead, EntriesDeeperThanTheLimitAreNotRead) {
    Bookmark deepest = mark("level", Target::dest(0));
    // Built from the inside out: each round wraps the chain in one more parent. One entry plus
    // kMaxOutlineDepth + 4 rounds makes kMaxOutlineDepth + 5 levels, five more than may be read.
    for (int level = 1; level < kMaxOutlineDepth + 5; ++level) {
        deepest = mark("level", Target::dest(0), {deepest});
    }
    PdfBuilder pdf;
    pdf.addPages(1).addOutline({deepest});
    const auto loaded = PdfOutlineService::load(pdf.build());
    int depth = 0;
    // The first item is enough, as each level holds just one. The loop works on a copy of the
    // list, and loaded.outline keeps the chain alive while items is overwritten with the children
    // of its own element.
    for (auto items = loaded.outline; !items.empty(); items = items[0]->children) {
        ++depth;
    }
    EXPECT_EQ(depth, kMaxOutlineDepth);
}

TEST(PdfRead, BytesThatCannotBeReadFailWithAReadableMessage) {
    struct Case {
        QByteArray bytes;
        const char* message;
    };
    const QByteArray good = PdfBuilder().addPages(2).build();
    // The first three fail before any repair is tried. The last has a valid header line, so it
    // passes as a PDF and fails only when nothing usable is found behind it.
    const Case cases[] = {
        {QByteArray(), "the file is empty"},
        {QByteArray("Hello, this is a text file.\n"), "the file is not a PDF"},
        {QByteArray(4096, '\0'), "the file is not a PDF"},
        {QByteArray("%PDF-1.7\n") + QByteArray(2000, 'x'),
         "the PDF is damaged and could not be repaired"},
    };
    for (const auto& c : cases) {
        try {
            PdfOutlineService::load(c.bytes);
            // Records the failure and goes on, so the remaining cases still run; an exception of
            // another type would end the test.
            ADD_FAILURE() << "read: " << c.message;
        } catch (const PdfError& e) {
            // Only the beginning is compared, since a detail may follow the message.
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
    }
}

TEST(PdfRead, DamagedFilesAreRepairedOrReportedReadably) {
    PdfBuilder builder;
    builder.addPages(4).addOutline({mark("A", Target::dest(1), {mark("B", Target::dest(3))})});
    const QByteArray good = builder.build();

    // A wrong cross-reference offset: qpdf rebuilds the table and the outline reads as before.
    QByteArray badXref = good;
    const qsizetype startxref = badXref.lastIndexOf("startxref") + 10;
    // The new number may be shorter than the old one without harm: it stands behind all the
    // objects, so none of them moves.
    badXref.replace(startxref, badXref.indexOf('\n', startxref) - startxref, "12");
    EXPECT_EQ(printOutline(PdfOutlineService::load(badXref).outline),
              canonicalOutline("A @2\n  B @4"));

    // Cut short anywhere, with or without garbage inside: never a crash or a bare library text.
    for (qsizetype length = 16; length < good.size(); length += good.size() / 23) {
        for (const bool garble : {false, true}) {
            QByteArray bytes = good.left(length);
            if (garble) {
                bytes[length / 2] = '\xFF';
                bytes[length / 3] = '<';
            }
            try {
                // A cut file may well open after repair, with fewer pages than the four it had,
                // but repair must not invent more.
                EXPECT_LE(PdfOutlineService::load(bytes).pageCount, 4);
            } catch (const PdfError& e) {
                EXPECT_TRUE(std::string(e.what()).starts_with("the PDF is damaged and could not "
                                                              "be repaired ("))
                    << e.what();
            }
        }
    }
}

// An empty user password still encrypts the file but lets it open without asking.
QByteArray encrypted(const char* userPassword) {
    PdfBuilder builder;
    builder.addPages(2).addOutline({mark("Secret", Target::dest(1))});
    return testing::encrypt(builder.build(), userPassword);
}

TEST(PdfRead, PasswordProtectedPdf) {
    try {
        PdfOutlineService::load(encrypted("user"));
        // FAIL leaves the test at once, so the check of the file without a user password is
        // skipped when this one fails.
        FAIL() << "a PDF that needs a password was read";
    } catch (const PdfError& e) {
        // The password error is caught here through its base class, so code that handles only
        // PdfError still gets a message fit to show.
        EXPECT_STREQ(e.what(), "the PDF is protected by a password");
    }
    // Encrypted without a password to open it: read as any other.
    EXPECT_EQ(printOutline(PdfOutlineService::load(encrypted("")).outline), "Secret @2\n");
}

TEST(PdfRead, PasswordOpensTheFileAndTheSavedCopyIsEncryptedTheSameWay) {
    const QByteArray locked = encrypted("user pass");
    struct Case {
        const char* password;
        bool opens;
        const char* message;
    };
    const Case cases[] = {
        {"", false, "the PDF is protected by a password"},
        {"wrong", false, "the password does not open this PDF"},
        {"user pass", true, ""},
        {"owner", true, ""}, // the owner's password opens it too
    };
    for (const Case& c : cases) {
        // Both ways out compare with c.opens, so a password that wrongly opens the file fails just
        // as one that wrongly does not.
        try {
            const LoadedPdf loaded = PdfOutlineService::load(locked, c.password);
            EXPECT_TRUE(c.opens) << c.password;
            EXPECT_EQ(printOutline(loaded.outline), "Secret @2\n");
        } catch (const PdfPasswordError& e) {
            EXPECT_FALSE(c.opens) << c.password;
            EXPECT_STREQ(e.what(), c.message);
            // Separates "no password yet" from "a wrong one": false for the empty string, true for
            // "wrong".
            EXPECT_EQ(e.passwordGiven(), *c.password != '\0');
        }
    }

    // Writing has to open the original first, so it needs the password as well.
    const QByteArray saved = PdfOutlineService::writeOutlinesSync(
        locked, testing::parseOutline("Open @1\n  Sesame @2"), true, "user pass");
    EXPECT_THROW(PdfOutlineService::load(saved), PdfPasswordError) << "never in the clear";
    EXPECT_EQ(printOutline(PdfOutlineService::load(saved, "user pass").outline),
              canonicalOutline("Open @1\n  Sesame @2"));
    // Asks qpdf directly, so the check does not depend on the service under test. Opening with the
    // owner's password also shows that it still works on a copy saved with only the user's;
    // otherwise qpdf would throw here.
    const auto encryption = [](const QByteArray& bytes) {
        QPDF pdf;
        // qpdf reads from this buffer without copying it, so the bytes must outlive the QPDF
        // object, as they do inside this lambda.
        pdf.processMemoryFile("checked", bytes.constData(), std::size_t(bytes.size()), "owner");
        int revision = 0;
        int permissions = 0;
        EXPECT_TRUE(pdf.isEncrypted(revision, permissions));
        return std::pair(revision, permissions);
    };
    EXPECT_EQ(encryption(saved), encryption(locked)) << "same revision and permissions";
}

} // namespace
} // namespace quirewell
