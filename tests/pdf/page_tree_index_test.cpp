/*
 * Checks that what is read straight from a PDF's bytes (its page tree, name tree, plain pages and
 * entry links) matches what qpdf makes of the same file. The tests build a small PDF in memory,
 * sound or deliberately damaged, then read it with PageTreeIndex and ObjectReader, or open a
 * PdfDocument with its pages indexed, and compare the result with a plain QPDF or with a document
 * whose pages are listed. Where the bytes are not enough to be sure, the expected answer is an
 * empty result, and the document must then behave as it does through qpdf. The bytes are declared
 * ahead of the QPDF and the reader that view them, because qpdf reads a memory file in place and
 * the buffer has to outlive it.
 */
#include "pdf/object_reader.h"
#include "pdf/page_tree_index.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_outline_service.h"

#include "support/manual_pdf.h"
#include "support/outline_text.h"
#include "support/page_tree_pdf.h"
#include "support/pdf_builder.h"
#include "support/raw_outline_pdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace quirewell {
namespace {

// Goes down through the first kid of each node until that kid has no /Kids, so the result is the
// node right above the document's first page. It needs a sound tree: a first kid at each step and
// no cycle. The changes below therefore call it before they damage anything. The handle shares the
// object with the document, so a change made through it changes the file.
QPDFObjectHandle firstLeafParent(QPDF& pdf) {
    QPDFObjectHandle node = pdf.getRoot().getKey("/Pages");
    while (node.getKey("/Kids").getArrayItem(0).hasKey("/Kids")) {
        node = node.getKey("/Kids").getArrayItem(0);
    }
    return node;
}

// The handle comes out of /Kids as stored, so removing or replacing a key through it alters the
// page object itself.
QPDFObjectHandle firstPage(QPDF& pdf) {
    return firstLeafParent(pdf).getKey("/Kids").getArrayItem(0);
}

// Positions count from 0 in the order of qpdf's getAllPages(), and looking one up goes by object
// number and generation. The packed runs keep objects in object streams, the others write them out
// singly.
TEST(PageTreeIndex, ReadsTheTreeInOrderInAndOutOfObjectStreams) {
    for (const bool packed : {true, false}) {
        const QByteArray pdf = testing::manualPdf(testing::smallManual(packed));
        QPDF qpdf;
        qpdf.processMemoryFile("manual", pdf.constData(), std::size_t(pdf.size()));
        ObjectReader reader(qpdf, std::string_view(pdf.constData(), std::size_t(pdf.size())));
        const std::optional<PageTreeIndex> index = PageTreeIndex::read(qpdf, reader);
        // Fatal on purpose: the lines below dereference the index.
        ASSERT_TRUE(index.has_value()) << packed;
        const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
        ASSERT_EQ(index->pageCount(), int(pages.size()));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(index->indexOf(pages[i].getObjGen()), int(i)) << packed << " page " << i;
        }
        // The root node and the catalog are real objects of the file but no pages, so they must
        // have no position.
        EXPECT_FALSE(index->indexOf(qpdf.getRoot().getKey("/Pages").getObjGen()).has_value());
        EXPECT_FALSE(index->indexOf(qpdf.getRoot().getObjGen()).has_value());
    }
}

// Whatever is wrong with the tree, the index gives up and the outline reads as it would
// through qpdf's own walk of the pages.
TEST(PageTreeIndex, AnyInconsistencyLeavesThePagesToQpdf) {
    // A change runs on an otherwise sound copy of the manual, so a case shows that its one defect
    // is enough for the index to give up.
    const struct {
        const char* name;
        std::function<void(QPDF&)> change;
    } cases[] = {
        {"a /Count one too many",
         [](QPDF& pdf) {
             // Only this node's /Count is raised. The kids and the counts above it stay, so the
             // number no longer agrees with either.
             QPDFObjectHandle node = firstLeafParent(pdf);
             node.replaceKey("/Count",
                             QPDFObjectHandle::newInteger(node.getKey("/Count").getIntValue() + 1));
         }},
        {"a page listed twice",
         [](QPDF& pdf) {
             // The second kid is overwritten, not added to, so the number of kids still agrees
             // with /Count and only the repeated reference gives the defect away.
             QPDFObjectHandle kids = firstLeafParent(pdf).getKey("/Kids");
             kids.setArrayItem(1, kids.getArrayItem(0));
         }},
        {"a direct page",
         [](QPDF& pdf) {
             // shallowCopy() gives a direct dictionary, so the page sits inside the array and has
             // no object number to be indexed by.
             QPDFObjectHandle kids = firstLeafParent(pdf).getKey("/Kids");
             kids.setArrayItem(0, kids.getArrayItem(0).shallowCopy());
         }},
        {"a node that holds its ancestor",
         [](QPDF& pdf) {
             // Going down through the kids now leads back to the root, so a walk that did not
             // notice would never end.
             QPDFObjectHandle kids = firstLeafParent(pdf).getKey("/Kids");
             kids.setArrayItem(0, pdf.getRoot().getKey("/Pages"));
         }},
        {"a kid that does not exist",
         [](QPDF& pdf) {
             // The document is passed to parse() so that the reference belongs to it. The kid is
             // added without touching /Count, so the node also has one kid more than it had.
             QPDFObjectHandle kids = firstLeafParent(pdf).getKey("/Kids");
             kids.appendItem(QPDFObjectHandle::parse(&pdf, "[9999 0 R]").getArrayItem(0));
         }},
        {"a root with a /Parent, which qpdf walks up from",
         [](QPDF& pdf) {
             // Following /Parent from the root now leads down to its own first kid instead of
             // ending there.
             QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
             root.replaceKey("/Parent", root.getKey("/Kids").getArrayItem(0));
         }},
        // qpdf gives them their types, which changes the objects it reads.
        {"a page not of type /Page", [](QPDF& pdf) { firstPage(pdf).removeKey("/Type"); }},
        {"a page of type /Page only in a dictionary inside it",
         [](QPDF& pdf) {
             // The bytes of the page still contain "/Type /Page", but one level down. Looking for
             // that text without minding the nesting would take the page for a typed one.
             QPDFObjectHandle page = firstPage(pdf);
             page.removeKey("/Type");
             page.replaceKey("/Extra", QPDFObjectHandle::parse("<< /Type /Page >>"));
         }},
        {"a node not of type /Pages",
         [](QPDF& pdf) { firstLeafParent(pdf).replaceKey("/Type", QPDFObjectHandle::newNull()); }},
        {"a /Count that is not a number",
         [](QPDF& pdf) {
             // The text is the right number, as the manual has 40 pages; only the type is wrong, a
             // string where an integer belongs.
             pdf.getRoot().getKey("/Pages").replaceKey("/Count", QPDFObjectHandle::newString("40"));
         }},
    };
    // The cases all start from these bytes, so no damage carries over from one case to the next.
    const QByteArray intact = testing::manualPdf(testing::smallManual(true));
    for (const auto& c : cases) {
        for (const bool packed : {true, false}) {
            const QByteArray pdf = testing::rewritten(intact, c.change, packed);
            QPDF qpdf;
            // qpdf prints its warnings to standard error by default, and these trees are damaged
            // on purpose.
            qpdf.setSuppressWarnings(true);
            qpdf.processMemoryFile("manual", pdf.constData(), std::size_t(pdf.size()));
            ObjectReader reader(qpdf, std::string_view(pdf.constData(), std::size_t(pdf.size())));
            EXPECT_FALSE(PageTreeIndex::read(qpdf, reader).has_value()) << c.name << " " << packed;

            // The page count, or the error, is what qpdf's walk gives.
            const auto open = [&](PdfDocument::Pages pages) {
                // Turns either outcome into text, "40 pages" or the message of the exception, so
                // that one comparison covers both a count and a failure to open. An exception has
                // to be caught here, or the other way of opening would not be tried.
                try {
                    PdfDocument document(pdf, {}, pages);
                    return std::to_string(document.pageCount()) + " pages";
                } catch (const std::exception& e) {
                    return std::string(e.what());
                }
            };
            // The index has just been shown to give up on these bytes, so this checks what a
            // document does after that: the same count, or the same error in the same words.
            EXPECT_EQ(open(PdfDocument::Pages::indexed), open(PdfDocument::Pages::listed))
                << c.name << " " << packed;
        }
    }
}

// Opens the same bytes both ways and then loads them through the service, to show that the index
// changes how pages are found but not what is read.
TEST(PageTreeIndex, TheOutlineReadsTheSameAsThroughEveryPage) {
    for (const bool packed : {true, false}) {
        const QByteArray pdf = testing::manualPdf(testing::smallManual(packed));
        PdfDocument listed(pdf, {}, PdfDocument::Pages::listed);
        PdfDocument indexed(pdf, {}, PdfDocument::Pages::indexed);
        ASSERT_EQ(indexed.pageCount(), 40);
        // An empty list shows that the index was really used. Had the document listed its pages
        // after all, the checks below would compare one method with itself.
        ASSERT_TRUE(indexed.pages().empty()) << "the pages were only indexed";
        ASSERT_EQ(listed.pages().size(), 40U);
        // These handles belong to the other document's QPDF, so what the two documents have in
        // common is the object's number and generation.
        for (const QPDFObjectHandle& page : listed.pages()) {
            EXPECT_TRUE(indexed.isPage(page));
        }
        const LoadedPdf loaded = PdfOutlineService::load(pdf);
        EXPECT_EQ(loaded.pageCount, 40);
        ASSERT_EQ(loaded.outline.size(), 3U);
        // Bookmark n points at page floor(n * 40 / 30) + 1.
        EXPECT_EQ(testing::outlineLine(*loaded.outline[1]), "2 Chapter @14");
        // Bookmarks count from 0 in display order, a chapter followed by its nine sections.
        // Chapter 2 is bookmark 10: 400 / 30 gives 13, plus 1 is page 14. Section 3.9 is bookmark
        // 29: 1160 / 30 gives 38, plus 1 is page 39.
        EXPECT_EQ(testing::outlineLine(*loaded.outline[2]->children[8]), "3.9 Section @39");
    }
}

// Trees of the shapes merged and assembled files have: every page is found where qpdf's walk
// finds it, so each bookmark "Page n" reads as page n, and an unedited save keeps it there.
TEST(PageTreeIndex, PagesAreFoundWhereQpdfFindsThemInTreesOfEveryShape) {
    const struct {
        const char* rule;
        // A "p" is a page and a pair of parentheses is a node around its kids; the outermost kids
        // belong to the root. In "p (p) p" the root has three kids and three pages though one kid
        // is a node, and in "p () p (p p)" it has four of both (1 + 0 + 1 + 2). A count equal to
        // the number of kids therefore does not prove that the kids are pages.
        const char* shape;
    } cases[] = {
        {"a node of one page among pages, counting as many pages as kids", "p (p) p"},
        {"an empty node beside a node of two", "p () p (p p)"},
        {"nodes of one page only", "(p) (p) (p)"},
        {"a deep chain of nodes", "((((((((p)))))))) p"},
        {"nodes and counts mixed", "(p (p) ()) ((p p) p)"},
        {"a wide node", "pppppppppppppppppppppppppppppppppppppppppppppppppppp"},
    };
    for (const auto& c : cases) {
        for (const bool packed : {false, true}) {
            const QByteArray pdf = testing::PageTreePdf::build(c.shape, packed);
            QPDF qpdf;
            qpdf.processMemoryFile("shape", pdf.constData(), std::size_t(pdf.size()));
            ObjectReader reader(qpdf, std::string_view(pdf.constData(), std::size_t(pdf.size())));
            const std::optional<PageTreeIndex> index = PageTreeIndex::read(qpdf, reader);
            ASSERT_TRUE(index.has_value()) << c.rule << " " << packed;
            const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
            ASSERT_EQ(index->pageCount(), int(pages.size())) << c.rule << " " << packed;
            for (std::size_t i = 0; i < pages.size(); ++i) {
                // The reverse of the lookup by object: from a position counted from 0 to the
                // object's number and generation.
                EXPECT_EQ(index->pageAt(int(i)), pages[i].getObjGen()) << c.rule << " " << i;
            }
            // Relies on the built file titling its bookmarks "Page n" after the page they point
            // at, so a title that disagrees with the page read shows a shifted position. It looks
            // at the top level only and dereferences the page, so those items need one.
            const auto everyPageAtItsNumber = [&](const OutlineList& outline) {
                for (const auto& item : outline) {
                    EXPECT_EQ(item->title, QStringLiteral("Page %1").arg(*item->page))
                        << c.rule << " " << packed;
                }
            };
            const LoadedPdf loaded = PdfOutlineService::load(pdf);
            ASSERT_EQ(loaded.pageCount, int(pages.size()));
            everyPageAtItsNumber(loaded.outline);
            // Saves the outline just as it was loaded and reads it again. A position that was
            // wrong in the same way on reading and writing would pass the first check, and this
            // one catches a page that moved in between.
            everyPageAtItsNumber(PdfOutlineService::load(PdfOutlineService::writeOutlinesSync(
                                                             pdf, loaded.outline, true))
                                     .outline);
        }
    }
}

// Each value of the /Dests name tree, changed in place.
void forEachNamedValue(QPDF& pdf,
                       const std::function<QPDFObjectHandle(QPDF&, QPDFObjectHandle)>& change) {
    // Expects a tree of exactly two levels: a root with /Kids, and leaves whose /Names alternate
    // name and value. Values sit at the odd positions, hence the start at 1 and the step of 2. The
    // names are left alone, so their order and the /Limits stay right and only the form of the
    // values varies.
    QPDFObjectHandle tree = pdf.getRoot().getKey("/Names").getKey("/Dests");
    for (QPDFObjectHandle leaf : tree.getKey("/Kids").aitems()) {
        QPDFObjectHandle names = leaf.getKey("/Names");
        for (int i = 1; i < names.getArrayNItems(); i += 2) {
            names.setArrayItem(i, change(pdf, names.getArrayItem(i)));
        }
    }
}

// The page of every outline entry, in display order.
std::vector<std::optional<int>> entryPages(PdfDocument& document) {
    // An entry that leads to no page still adds an empty value, so the list has one element per
    // entry and two lists can be compared place by place.
    std::vector<std::optional<int>> pages;
    // A std::function because the walk calls itself. An entry is recorded before its children are
    // visited, which gives the display order.
    const std::function<void(QPDFObjectHandle)> walk = [&](QPDFObjectHandle node) {
        for (QPDFObjectHandle& entry : document.childEntries(node)) {
            pages.push_back(document.pageOfDestination(PdfDocument::destinationOfEntry(entry)));
            walk(entry);
        }
    };
    walk(document.outlineRoot());
    return pages;
}

// Named destinations are read without their object streams when the pages were indexed; every
// form their values take leads to the same pages as through qpdf.
TEST(PageTreeIndex, NamedDestinationsLeadToTheSamePagesInEveryForm) {
    const struct {
        const char* name;
        // Receives the value as the manual stores it, an indirect dictionary with the destination
        // array under /D, and returns what takes its place. Returning it untouched is the first
        // case.
        std::function<QPDFObjectHandle(QPDF&, QPDFObjectHandle)> change;
    } cases[] = {
        {"an indirect dictionary", [](QPDF&, QPDFObjectHandle value) { return value; }},
        {"a direct dictionary", [](QPDF&, QPDFObjectHandle value) { return value.shallowCopy(); }},
        {"an indirect array",
         [](QPDF& pdf, QPDFObjectHandle value) {
             // The name now leads to the array itself, with no dictionary around it, and the array
             // is an object of its own.
             return pdf.makeIndirectObject(value.getKey("/D").shallowCopy());
         }},
        {"a direct array",
         [](QPDF&, QPDFObjectHandle value) { return value.getKey("/D").shallowCopy(); }},
        {"a dictionary behind two references",
         [](QPDF& pdf, QPDFObjectHandle value) {
             // Works on a copy, so the original dictionary keeps its direct /D. Two references
             // then have to be followed: from the name to the dictionary, and from its /D to the
             // array.
             QPDFObjectHandle dest = value.shallowCopy();
             dest.replaceKey("/D", pdf.makeIndirectObject(value.getKey("/D").shallowCopy()));
             return pdf.makeIndirectObject(dest);
         }},
        {"a reference to nothing",
         [](QPDF& pdf, QPDFObjectHandle) {
             // A reference to an object the file does not have reads as null, so the entries that
             // use these names lead to no page.
             return QPDFObjectHandle::parse(&pdf, "[99999 0 R]").getArrayItem(0);
         }},
    };
    const QByteArray intact = testing::manualPdf(testing::smallManual(true));
    for (const auto& c : cases) {
        for (const bool packed : {true, false}) {
            const QByteArray pdf = testing::rewritten(
                intact, [&](QPDF& qpdf) { forEachNamedValue(qpdf, c.change); }, packed);
            PdfDocument listed(pdf, {}, PdfDocument::Pages::listed);
            PdfDocument indexed(pdf, {}, PdfDocument::Pages::indexed);
            // Makes sure that the indexed way is the one under test: a document that had fallen
            // back to listing would have pages here.
            ASSERT_TRUE(indexed.pages().empty()) << c.name << " " << packed;
            EXPECT_EQ(entryPages(indexed), entryPages(listed)) << c.name << " " << packed;
            // entryPages() has already walked this document's outline, so the walk is started
            // afresh before the entries are asked for again.
            indexed.restartOutlineWalk();
            const std::vector<QPDFObjectHandle> indexedEntries =
                indexed.childEntries(indexed.outlineRoot());
            const std::optional<int> second =
                indexed.pageOfDestination(PdfDocument::destinationOfEntry(indexedEntries[1]));
            // A fixed expectation beside the comparison, in case both ways were wrong alike. The
            // second top-level entry is chapter 2, on page 14 as worked out above. The name is
            // wrapped in a std::string so that the text is compared and not two pointers.
            EXPECT_EQ(second, c.name == std::string("a reference to nothing") ? std::nullopt
                                                                              : std::optional(14))
                << c.name << " " << packed;
        }
    }
}

// A name tree that is anything but sound is searched by qpdf, as when the pages are listed.
// A damaged tree no longer stops a document from loading: one qpdf gives up on leads nowhere.
TEST(PageTreeIndex, UnsoundNameTreesAreSearchedAsQpdfSearchesThem) {
    // Takes a leaf by its position under the root of the name tree. The handle shares the leaf
    // with the document, so the cases below edit the file through it.
    const auto leaf = [](QPDF& pdf, int index) {
        return pdf.getRoot().getKey("/Names").getKey("/Dests").getKey("/Kids").getArrayItem(index);
    };
    const struct {
        const char* name;
        std::function<void(QPDF&)> change;
    } cases[] = {
        {"a name given twice with another page",
         [&](QPDF& pdf) {
             QPDFObjectHandle names = leaf(pdf, 0).getKey("/Names");
             names.appendItem(names.getArrayItem(0));
             // Has to come after the name is appended, because the position depends on it. With
             // three pairs the array grows from 6 to 7 items, and 7 - 2 = 5 is the value of the
             // last pair. The first name thus appears again with the last name's destination.
             names.appendItem(names.getArrayItem(names.getArrayNItems() - 2));
         }},
        {"a leaf that is its own kid",
         [&](QPDF& pdf) {
             QPDFObjectHandle first = leaf(pdf, 0);
             // The leaf keeps its /Names and also lists itself, so going down through /Kids would
             // never end.
             first.replaceKey("/Kids", QPDFObjectHandle::newArray({first}));
         }},
        {"a value missing at the end",
         [&](QPDF& pdf) {
             QPDFObjectHandle names = leaf(pdf, 0).getKey("/Names");
             // Leaves an odd number of items: the last name has nothing after it.
             names.eraseItem(names.getArrayNItems() - 1);
         }},
        {"a name that is no string",
         [&](QPDF& pdf) {
             // Puts a name object where a string key belongs; the value after it stays.
             leaf(pdf, 0).getKey("/Names").setArrayItem(0, QPDFObjectHandle::newName("/section.1"));
         }},
        {"names out of order",
         [&](QPDF& pdf) {
             QPDFObjectHandle names = leaf(pdf, 0).getKey("/Names");
             QPDFObjectHandle first = names.getArrayItem(0);
             // Only the names change places. A leaf of [A a B b] becomes [B a A b], which breaks
             // the sorting and also gives either name the other's destination.
             names.setArrayItem(0, names.getArrayItem(2));
             names.setArrayItem(2, first);
         }},
        {"limits that do not hold the names",
         [&](QPDF& pdf) { leaf(pdf, 1).replaceKey("/Limits", leaf(pdf, 0).getKey("/Limits")); }},
        {"a leaf with kids as well",
         [&](QPDF& pdf) {
             // The second leaf can now be reached twice, from the root and through the first leaf,
             // which still has names of its own.
             leaf(pdf, 0).replaceKey("/Kids", QPDFObjectHandle::newArray({leaf(pdf, 1)}));
         }},
        {"a kid written in place",
         [&](QPDF& pdf) {
             // The copy is a direct dictionary, so /Kids holds the leaf itself where a reference
             // belongs.
             pdf.getRoot().getKey("/Names").getKey("/Dests").getKey("/Kids").setArrayItem(
                 0, leaf(pdf, 0).shallowCopy());
         }},
    };
    const QByteArray intact = testing::manualPdf(testing::smallManual(true));
    for (const auto& c : cases) {
        for (const bool packed : {true, false}) {
            const QByteArray pdf = testing::rewritten(intact, c.change, packed);
            PdfDocument listed(pdf, {}, PdfDocument::Pages::listed);
            PdfDocument indexed(pdf, {}, PdfDocument::Pages::indexed);
            // A bad name tree must not cost the document its page index: the pages are still
            // indexed, and only the search for names goes another way.
            ASSERT_TRUE(indexed.pages().empty()) << c.name << " " << packed;
            EXPECT_EQ(entryPages(indexed), entryPages(listed)) << c.name << " " << packed;
            // Loading has to come through the damage with its three chapters, whether or not their
            // names lead anywhere.
            EXPECT_EQ(PdfOutlineService::load(pdf).outline.size(), 3U) << c.name << " " << packed;
        }
    }
}

// A name that is not UTF-8 is looked up as qpdf's search looks it up: made a PDF string the
// way qpdf makes one of UTF-8 text, with U+FFFD for a byte that does not decode.
TEST(PageTreeIndex, NamesThatAreNotUtf8AreLookedUpAsQpdfLooksThemUp) {
    const struct {
        const char* name;
        const char* destination; // as the entry writes it
        const char* key;         // as the name tree writes it
        // Page 2 is where the name tree's only destination points. Page 1 is what the entry is
        // given when its name is not found, together with a warning.
        int page;
    } cases[] = {
        {"a Latin-1 byte, a key with U+FFFD", "/caffe#E9", "<FEFF00630061006600660065FFFD>", 2},
        {"a lone continuation byte", "/x#80y", "<FEFF0078FFFD0079>", 2},
        {"UTF-8 in a name, the key in PDFDocEncoding", "/caf#C3#A9", "(caf\\351)", 2},
        {"a string in PDFDocEncoding", "(caffe\\351)", "(caffe\\351)", 2},
        {"a Latin-1 byte, the key in PDFDocEncoding", "/caffe#E9", "(caffe\\351)", 1},
    };
    // In "/caf#C3#A9" the two escaped bytes are the UTF-8 form of é, and \351 is the same letter
    // in PDFDocEncoding, so name and key match. In "/caffe#E9" the single byte does not decode and
    // becomes U+FFFD, so it matches a key written with U+FFFD but not one written with é.
    for (const auto& c : cases) {
        for (const bool packed : {false, true}) {
            const QByteArray pdf = testing::rewritten(
                testing::RawOutlinePdf::build(
                    {{std::string("/Title (T) /Dest ") + c.destination, {}}}),
                [&](QPDF& qpdf) {
                    // Taken from this document so that the destination can name the second page by
                    // its real number. unparse(' ') gives "N G", and the text after it completes
                    // the reference.
                    const std::vector<QPDFObjectHandle> pages = qpdf.getAllPages();
                    qpdf.getRoot().getKey("/Names").replaceKey(
                        "/Dests",
                        QPDFObjectHandle::parse(&qpdf, std::string("<< /Names [") + c.key + " [" +
                                                           pages[1].getObjGen().unparse(' ') +
                                                           " R /Fit]] >>"));
                },
                packed);
            const std::string where = std::string(c.name) + (packed ? ", packed" : "");
            // qpdf's own search, given the name's text.
            QPDF referee;
            // A separate QPDF over the same bytes, so that the search it makes has nothing to do
            // with the load being checked.
            referee.processMemoryFile("referee", pdf.constData(), std::size_t(pdf.size()));
            QPDFObjectHandle name =
                referee.getRoot().getKey("/Outlines").getKey("/First").getKey("/Dest");
            QPDFNameTreeObjectHelper tree(referee.getRoot().getKey("/Names").getKey("/Dests"),
                                          referee);
            QPDFObjectHandle found;
            // getName() includes the leading slash, which is no part of the key, so it is cut off.
            // A string is converted to UTF-8 first, the form in which findObject() takes its key.
            const bool qpdfFinds = tree.findObject(
                name.isName() ? name.getName().substr(1) : name.getUTF8Value(), found);
            // Holds the table itself to qpdf: an expected page of 2 is right only where qpdf finds
            // the name.
            EXPECT_EQ(qpdfFinds, c.page == 2) << where;
            const LoadedPdf loaded = PdfOutlineService::load(pdf);
            ASSERT_EQ(loaded.outline.size(), 1U) << where;
            EXPECT_EQ(loaded.outline[0]->page, c.page) << where;
            EXPECT_EQ(loaded.warnings.size(), c.page == 2 ? 0U : 1U) << where;
        }
    }
}

} // namespace
} // namespace quirewell

// A cross-reference stream whose "N G obj" gives the number of an object packed in an object
// stream: qpdf keeps the stream under that number, so that object is qpdf's to give, not the
// packed one.
// A file with a classic cross-reference table: a catalog, a page tree of one kid and the kid,
// object 3, written as given.
std::string oneKidFile(const std::string& kid, const std::string& kidHeader = "3 0 obj") {
    // The position gives the object's number: the element at i is written as object i + 1, so the
    // kid is object 3, the one that /Kids refers to.
    const std::vector<std::string> objects = {"<< /Pages 2 0 R /Type /Catalog >>",
                                              "<< /Count 1 /Kids [ 3 0 R ] /Type /Pages >>", kid};
    std::string file = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Noted before the object is appended, since a cross-reference entry holds the position
        // where the object's header begins.
        offsets.push_back(file.size());
        // Only the kid's header can be replaced. A header that is spaced oddly or gives another
        // generation stands at the offset the table lists for 3 0.
        file += (i == 2 ? kidHeader : std::to_string(i + 1) + " 0 obj") + "\n" + objects[i] +
                "\nendobj\n";
    }
    const std::size_t xref = file.size();
    // Four entries from number 0 on. Entry 0 is the free one that a classic table starts with.
    file += "xref\n0 4\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        // An entry is exactly 20 bytes: ten digits, a space, five digits, a space, "n", a space
        // and the line feed. The 21st is for the terminating null.
        char line[21];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        file += line;
    }
    return file + "trailer << /Root 1 0 R /Size 4 >>\nstartxref\n" + std::to_string(xref) +
           "\n%%EOF\n";
}

// A page is told from its bytes only where qpdf reads it as a page as it stands: its own /Type
// is /Page, it has no /Kids, and nothing in it would make qpdf repair or read it otherwise.
TEST(ObjectReader, PlainPagesAreToldFromTheirBytes) {
    using namespace std::string_literals;
    const struct {
        // A std::string and not a pointer, because one case contains null bytes, which the s
        // literal keeps; a pointer would end at the first of them.
        std::string kid;
        // False means that the bytes alone do not settle it, not that qpdf finds no page. The page
        // with a comment in it and the one spelling its key /Ty#70e are such cases.
        bool plain;
        std::string header = "3 0 obj";
    } cases[] = {
        {"<< /Type /Page /MediaBox [ 0 0 612 792 ] >>", true},
        {"<</Type/Page/Parent 2 0 R/Resources<</Font<<>>>>>>", true},
        {"<< /Type /Page /Rotate -90 /UserUnit 1.5 /Hidden true /Tabs null >>", true},
        {"<< /Type /Page % a comment\n /Title (a (nested) string with Kids) >>", false},
        {"<< /Type /Pages /MediaBox [ 0 0 612 792 ] >>", false},
        {"<< /MediaBox [ 0 0 612 792 ] >>", false},
        {"<< /Extra << /Type /Page >> >>", false},
        {"<< /Type /Page /Type /Page >>", false},
        // qpdf warns about a key given twice, and about a dictionary inside with a key alone.
        {"<< /Type /Page /Parent 2 0 R /Parent 2 0 R >>", false},
        {"<< /Type /Page /Resources << /Font 1 /Font 2 >> >>", false},
        {"<< /Type /Page /Resources << /Font >> >>", false},
        {"<< /Type /Page /Resources << 1 2 >> >>", false},
        {"<< /Type /Page /Resources << /Font << /F1 5 0 R >> >> /Annots [ 6 0 R << /A 1 >> ] >>",
         true},
        {"<< /Type /Page /Kids [ ] >>", false},
        {"<< /Ty#70e /Page >>", false},
        {"<< /Medi\0\0ox [ 0 0 612 792 ] /Type /Page >>"s, false},
        {"<< /A 1 2 /Type /Page >>", false},
        {"<< /A ox /Type /Page >>", false},
        {"<< /A 99999999999999999999 /Type /Page >>", false},
        // qpdf reads an object's number and generation as an int, and warns beyond it.
        {"<< /Type /Page /Foo 1 99999999999 R >>", false},
        {"<< /Type /Page /Foo 2147483648 0 R >>", false},
        {"<< /Type /Page /Foo [ 7 1 2147483648 R ] >>", false},
        {"<< /Type /Page /Foo 2147483647 2147483647 R /Bar 99999999999 >>", true},
        {"<< /Type /Page >>\nstream\nx\nendstream", false},
        {"<< /Type 4 0 R >>", false},
        {"<< /Type /Page >>", true, "3 0 obj"},
        {"<< /Type /Page >>", false, "3  0obj"},
        {"<< /Type /Page >>", false, "3 1 obj"},
    };
    // The numbers lie on either side of limits: 2147483647 is the largest 32-bit int and is
    // accepted in a reference, 2147483648 is not. As a plain integer 99999999999 is fine, since it
    // fits in 64 bits, while the value of twenty nines does not.
    for (const auto& c : cases) {
        const std::string file = oneKidFile(c.kid, c.header);
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("file", file.data(), file.size());
        quirewell::ObjectReader reader(pdf, file);
        EXPECT_EQ(reader.isPlainPage(QPDFObjGen(3, 0)), c.plain) << c.header << " " << c.kid;
        // A page called plain is never shown to qpdf for repair, so qpdf has to agree that there
        // is nothing to repair. The pages are listed before the warnings are counted, because qpdf
        // parses objects only when they are needed. Suppressing warnings stops the printing, not
        // the counting.
        if (c.plain) {
            QPDF referee;
            referee.setSuppressWarnings(true);
            referee.processMemoryFile("file", file.data(), file.size());
            EXPECT_EQ(referee.getAllPages().size(), 1U);
            EXPECT_EQ(referee.numWarnings(), 0U) << c.kid;
        }
    }
}

// Gives "4 0" for a reference, "other" for a value that is present but no reference, and "-" for
// what remains, a link the entry does not have.
std::string describe(const quirewell::ObjectReader::Link& link) {
    using Kind = quirewell::ObjectReader::Link::Kind;
    return link.kind == Kind::reference ? link.id.unparse(' ')
           : link.kind == Kind::other   ? "other"
                                        : "-";
}

// The links of an outline entry are told from its bytes only where they are what qpdf reads:
// plain dictionaries, each link given once under its own name.
TEST(ObjectReader, EntryLinksAreToldFromTheirBytesAsQpdfReadsThem) {
    const struct {
        const char* entry;
        // The order is fixed, whatever order the entry writes its keys in: /Parent 2 0 R /Next 4 0
        // R /First 5 0 R reads "2 0, 5 0, 4 0".
        const char* links; // parent, first, next; empty when they cannot be told
    } cases[] = {
        {"<< /Title (A) /Parent 2 0 R /Next 4 0 R /First 5 0 R >>", "2 0, 5 0, 4 0"},
        {"<</Parent 2 0 R/Next 4 1 R/Dest[2 0 R/XYZ 0 700 0]>>", "2 0, -, 4 1"},
        {"<< /First null /Next [ 4 0 R ] /Parent << /X 2 0 R >> >>", "other, other, other"},
        {"<< /Next 4 /Prev 5 0 R >>", "-, -, other"},
        {"<< /A << /Next 4 0 R >> /Title (with /Next 4 0 R inside) >>", "-, -, -"},
        {"<< /First 5 0 R /First 6 0 R >>", ""},
        {"<< /Fi#72st 5 0 R >>", ""},
        {"<< /Next 0 0 R >>", ""},
        {"<< /Next 4 0 >>", ""},
        {"<< /Next 4 0 R >>\nstream\nx\nendstream", ""},
        {"[ 4 0 R ]", ""},
    };
    for (const auto& c : cases) {
        const std::string file = oneKidFile(c.entry);
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("file", file.data(), file.size());
        quirewell::ObjectReader reader(pdf, file);
        const auto links = reader.links(QPDFObjGen(3, 0));
        // Tests the first character, so an empty text stands for "no links expected". The
        // assertion works both ways: links given where none should be told fail as well.
        ASSERT_EQ(links.has_value(), *c.links != '\0') << c.entry;
        if (!links) {
            continue;
        }
        EXPECT_EQ(describe(links->parent) + ", " + describe(links->first) + ", " +
                      describe(links->next),
                  c.links)
            << c.entry;
        // As qpdf reads them: a reference where it has one, nothing else where it has not.
        QPDF referee;
        referee.setSuppressWarnings(true);
        referee.processMemoryFile("file", file.data(), file.size());
        // Object 3 is the entry here. It is fetched by number, as it sits where a page would and
        // is not looked at as one.
        QPDFObjectHandle theirs = referee.getObject(3, 0);
        ASSERT_TRUE(theirs.isDictionary()) << c.entry;
        for (const auto& [key, link] :
             {std::pair{"/Parent", links->parent}, std::pair{"/First", links->first},
              std::pair{"/Next", links->next}}) {
            QPDFObjectHandle value = theirs.getKey(key);
            // On qpdf's side a link is either a reference or not, so "other" and "-" both become
            // "none". For /Next [ 4 0 R ] the value is a direct array, and the reference inside it
            // does not count.
            EXPECT_EQ(describe(link) == "other" || describe(link) == "-" ? std::string("none")
                                                                         : describe(link),
                      value.isIndirect() ? value.getObjGen().unparse(' ') : std::string("none"))
                << c.entry << " " << key;
        }
    }
}

TEST(ObjectReader, AnObjectQpdfReadAsACrossReferenceStreamIsQpdfs) {
    // An array and not a pointer, so that sizeof gives the full length. The data contains null
    // bytes, and the length below leaves out only the terminating one.
    static const char bytes[] =
        "%PDF-1.5\n"
        "%\277\367\242\376\n"
        "1 0 obj\n"
        "<< /Type /ObjStm /Length 270 /N 5 /First 27 >>\n"
        "stream\n"
        "2 0 3 73 4 123 5 175 6 227\n"
        "<< /Dests << >> /Names << /Dests 6 0 R >> /Pages 3 0 R /Type /Catalog >>\n"
        "<< /Count 0 /Kids [ 4 0 R 5 0 R ] /Type /Pages >>\n"
        "<-< /Count 0 /Kids [ ] /Parent 3 0 R /Type /Pages >>\n"
        "<< /Count 0 /Kids [ ] /Parent 3 0 R /Type /Pages >>\n"
        "<< /Kids [ ] >>\n"
        "endstream\n"
        "endobj\n"
        "6 0 obj\n"
        "<< /Type /XRef /Length 32 /W [ 1 2 1 ] /Root 2 0 R /Size 8 /ID "
        "[<5020ee62eae857de1b0d7fbbdc7a0670><56fba0e312076f4cb862138768969a17>] >>\n"
        "stream\n"
        "\000\000\000\000\001\000\017\000\002\000\001\000\002\000\001\001\002\000\001\002\002\000"
        "\001\003\002\000\001\004\001\001l\000\n"
        "endstream\n"
        "endobj\n"
        "startxref\n"
        "364\n"
        "%%EO R";
    const std::string file(bytes, sizeof(bytes) - 1);
    QPDF pdf;
    pdf.processMemoryFile("file", file.data(), file.size());
    // qpdf opens this file without a warning, so nothing but the clash of numbers tells the reader
    // to leave the object to qpdf.
    ASSERT_EQ(pdf.numWarnings(), 0U);
    quirewell::ObjectReader reader(pdf, file);
    const QPDFObjGen six(6, 0);
    QPDF referee;
    referee.processMemoryFile("file", file.data(), file.size());
    // unparseResolved() writes out the object's content. Plain unparse() of an indirect object
    // gives just its reference, which would be equal whatever the two had read.
    EXPECT_EQ(reader.get(six).unparseResolved(), referee.getObject(six).unparseResolved());
    EXPECT_FALSE(reader.isPlainPage(six));
    // The objects packed beside it are still read alone.
    EXPECT_EQ(reader.get(QPDFObjGen(5, 0)).unparse(),
              "<< /Count 0 /Kids [ ] /Parent 3 0 R /Type /Pages >>");
}

// What qpdf repairs when it reads a page is said when the document opens, not first when it is
// saved.
TEST(ObjectReader, NumbersQpdfWarnsAboutAreSaidAtLoad) {
    // One kid has the generation out of range and the other the object number, both beyond what an
    // int holds.
    for (const char* kid :
         {"<< /Type /Page /Foo 1 99999999999 R >>", "<< /Type /Page /Foo 2147483648 0 R >>"}) {
        const std::string file = oneKidFile(kid);
        const QByteArray bytes(file.data(), qsizetype(file.size()));
        // The load reports one summary line with the number of problems, not qpdf's own messages.
        const std::vector<std::string> repaired = {
            "The PDF was damaged and has been repaired (1 problem)"};
        EXPECT_EQ(quirewell::PdfOutlineService::load(bytes).warnings, repaired) << kid;
    }
    // The same as a save says it.
    const std::string file = oneKidFile("<< /Type /Page /Foo 1 99999999999 R >>");
    // Filled by the save through its last argument. The outline passed is empty, so the warning
    // comes from the page and not from any bookmark.
    std::vector<std::string> saved;
    quirewell::PdfOutlineService::writeOutlinesSync(QByteArray(file.data(), qsizetype(file.size())),
                                                    {}, true, {}, &saved);
    EXPECT_EQ(saved,
              std::vector<std::string>{"The PDF was damaged and has been repaired (1 problem)"});
}
