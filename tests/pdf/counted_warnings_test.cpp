// Every sentence that counts something agrees with its count, for one and for many: each kind
// of damage or change met once and twice, in files made for it.
#include "pdf/pdf_outline_service.h"

#include "support/damaged_pdf.h"
#include "support/pdf_builder.h"
#include "support/raw_outline_pdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quirewell {
namespace {

using testing::RawEntry;
using testing::RawOutlinePdf;

// One kind of warning, with a way to cause it n times and the full sentence expected for one and
// for two. The sentences are written out whole because more than the noun changes with the count:
// "leads" becomes "lead", "it stays" becomes "they stay".
struct CountedCase {
    const char* name;
    std::function<std::vector<std::string>(int)> warnings; // what is said when met n times
    const char* one;
    const char* two;
};

// `count` equal entries side by side, none with children, so what one entry sets off is set off
// `count` times.
std::vector<RawEntry> entries(int count, const std::string& keys) {
    return std::vector<RawEntry>(std::size_t(count), RawEntry{keys, {}});
}

// Only the warnings of a load; the cases that need those of a save call writeOutlinesSync
// themselves.
std::vector<std::string> loadWarnings(const QByteArray& pdf) {
    return PdfOutlineService::load(pdf).warnings;
}

// Each function must cause its damage exactly n times, since the sentence is compared with its
// number. Where the warning belongs to a save, the list handed to writeOutlinesSync is returned
// instead of the load's.
const CountedCase kCountedCases[] = {
    {"LeadsNowhere",
     [](int n) {
         // The destination is a proper array, but 99 stands where the page should be. The entry is
         // therefore counted as leading nowhere, a different sentence from the damaged action of
         // the next case.
         return loadWarnings(RawOutlinePdf::build(entries(n, "/Title (T) /Dest [99 /Fit]")));
     },
     "1 bookmark leads to no page and shows page 1; saved, it stays as it was until given a "
     "page",
     "2 bookmarks lead to no page and show page 1; saved, they stay as they were until given a "
     "page"},
    {"DamagedAction",
     [](int n) { return loadWarnings(RawOutlinePdf::build(entries(n, "/Title (T) /A 5"))); },
     "1 bookmark has a damaged action and shows page 1; saved, it stays as it was until given a "
     "page",
     "2 bookmarks have a damaged action and show page 1; saved, they stay as they were until "
     "given a page"},
    {"ListsLinkingBack",
     [](int n) {
         // Each top entry gets one child, and so one list of children that can be made to loop.
         // Their destinations are good, so that the loop is all there is to warn about.
         std::vector<RawEntry> top(
             std::size_t(n),
             RawEntry{"/Title (T) /Dest [{p1} /Fit]", {{"/Title (C) /Dest [{p2} /Fit]", {}}}});
         return loadWarnings(testing::rewritten(RawOutlinePdf::build(top), [](QPDF& pdf) {
             // Runs along the top entries until /Next is missing, when getKey gives a null object,
             // which is no dictionary.
             for (QPDFObjectHandle e = pdf.getRoot().getKey("/Outlines").getKey("/First");
                  e.isDictionary(); e = e.getKey("/Next")) {
                 // The child becomes its own next sibling, so its list never ends by itself. The
                 // /Next of the top entries is left alone, or this loop would not end either.
                 e.getKey("/First").replaceKey("/Next", e.getKey("/First"));
             }
         }));
     },
     "1 list of bookmarks links back to a bookmark already read, and ends there",
     "2 lists of bookmarks link back to bookmarks already read, and end there"},
    {"NamesNotLookedUp",
     [](int n) {
         // The tree is broken once, however large n is. What is counted is the bookmarks whose
         // name could not be looked up, so the first half of the sentence stays the same for one
         // and for two.
         return loadWarnings(testing::rewritten(
             RawOutlinePdf::build(entries(n, "/Title (T) /Dest (x)")), [](QPDF& pdf) {
                 // The key in this tree is the number 1, where a name tree needs a string.
                 pdf.getRoot().getKey("/Names").replaceKey(
                     "/Dests", QPDFObjectHandle::parse("<< /Names [1 2] >>"));
             }));
     },
     "The named destinations of this PDF are damaged: 1 bookmark could not be looked up and "
     "shows page 1",
     "The named destinations of this PDF are damaged: 2 bookmarks could not be looked up and "
     "show page 1"},
    {"RepairedProblems",
     [](int n) {
         // The filler string in each entry holds the place of the damage. It is as long as the
         // text that replaces it, so no byte after it moves and the file's offsets stay right;
         // otherwise moved objects would be a further problem in the count.
         QByteArray pdf =
             RawOutlinePdf::build(entries(n, "/Title (T) /Dest [{p1} /Fit] /Foo (ppppppppppppp)"));
         // One pass for each entry, as each has its own filler. What goes in is a reference whose
         // generation is too large for an int, which qpdf warns about.
         for (int i = 0; i < n; ++i) {
             pdf = testing::DamagedPdf::patched(pdf, "(ppppppppppppp)", "1 99999999999 R");
         }
         return loadWarnings(pdf);
     },
     "The PDF was damaged and has been repaired (1 problem)",
     "The PDF was damaged and has been repaired (2 problems)"},
    {"ItemsFromAnotherFile",
     [](int n) {
         // The items go through JSON and are then written into a second PDF, so the save meets
         // entries that carry something of a file it doesn't have. /SE refers to an object of the
         // first file, and the sentence says that such a thing is left out.
         const OutlineList items = OutlineItem::listFromJson(OutlineItem::listToJson(
             PdfOutlineService::load(
                 RawOutlinePdf::build(entries(n, "/Title (T) /Dest [{p1} /Fit] /SE {se}")))
                 .outline));
         std::vector<std::string> warnings;
         PdfOutlineService::writeOutlinesSync(RawOutlinePdf::build({}), items, true, {}, &warnings);
         return warnings;
     },
     "1 bookmark was read from another PDF: what it named in that file was left out",
     "2 bookmarks were read from another PDF: what they named in that file was left out"},
    {"ItemsCopiedFromAnotherFile",
     [](int n) {
         // Here the destination is a reference to a separate object holding the array. Unlike the
         // /SE of the case before, that object can be carried over, so it is written as a copy.
         const OutlineList items = OutlineItem::listFromJson(OutlineItem::listToJson(
             PdfOutlineService::load(
                 RawOutlinePdf::build(entries(n, "/Title (T) /Dest {o1}"), {"[{p2} /Fit]"}))
                 .outline));
         std::vector<std::string> warnings;
         PdfOutlineService::writeOutlinesSync(RawOutlinePdf::build({}), items, true, {}, &warnings);
         return warnings;
     },
     "1 bookmark was read from another PDF: what it referred to in that file was written as a "
     "copy",
     "2 bookmarks were read from another PDF: what they referred to in that file was written as "
     "copies"},
    {"UnreadPageLabelValues",
     [](int n) {
         // Both cases have a single range. For two, the same dictionary has a /St of 0 and a /P
         // that is a number, which shows that values are counted and not ranges.
         return loadWarnings(testing::PdfBuilder()
                                 .addPages(3)
                                 .setPageLabels(n == 1 ? "<< /Nums [0 << /St 0 >>] >>"
                                                       : "<< /Nums [0 << /St 0 /P 5 >>] >>")
                                 .build());
     },
     "The printed page numbers of this PDF are damaged: 1 value could not be read",
     "The printed page numbers of this PDF are damaged: 2 values could not be read"},
    {"PageLabelRangesPastTheEnd",
     [](int n) {
         // One range more than n: the first keeps its default values and is not among those left
         // out.
         std::vector<PageLabelRange> ranges(std::size_t(n) + 1);
         for (int i = 0; i < n; ++i) {
             // The file has 5 pages, as the sentence says, so ranges that start at 7 and 8 both
             // lie past its end.
             ranges[std::size_t(i) + 1].firstPage = 7 + i;
         }
         std::vector<std::string> warnings;
         PdfOutlineService::writeOutlinesSync(RawOutlinePdf::build({}), {}, true, {}, &warnings,
                                              PageLabels(ranges));
         return warnings;
     },
     "1 range of printed page numbers starts after the last page (5) and was left out",
     "2 ranges of printed page numbers start after the last page (5) and were left out"},
};

// GoogleTest finds this by the type of its argument, which is why it stands in the same namespace
// as CountedCase. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const CountedCase& c, std::ostream* out) {
    *out << c.name;
}

class CountedWarnings : public ::testing::TestWithParam<CountedCase> {};

TEST_P(CountedWarnings, AgreeWithTheirCount) {
    const CountedCase& c = GetParam();
    // Both counts run in one test, so a failure for one does not hide the result for two.
    for (const auto& [count, sentence] : {std::pair{1, c.one}, std::pair{2, c.two}}) {
        const std::vector<std::string> said = c.warnings(count);
        std::string all;
        for (const std::string& line : said) {
            all += line + "\n";
        }
        // The sentence must equal a whole warning, not just occur in one; other warnings beside it
        // are allowed. The elements are std::string, so the comparison with the C string goes by
        // content.
        EXPECT_NE(std::find(said.begin(), said.end(), sentence), said.end())
            << "met " << count << " times, said:\n"
            << all;
    }
}

// The row's name becomes part of the test's name, where GoogleTest accepts no spaces or
// punctuation and no duplicates. New rows need names of that kind.
INSTANTIATE_TEST_SUITE_P(Cases, CountedWarnings, ::testing::ValuesIn(kCountedCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace quirewell
