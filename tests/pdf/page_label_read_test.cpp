/*
 * Checks the printed page numbers of a PDF, first as read from the file, then as written by a
 * save. Both tests load the PDF through PdfOutlineService and compare one line of text with the
 * label of each page in it. The second test loads, saves with or without new labels, and loads
 * again, so what is checked is what a reader of the saved file gets.
 */
#include "pdf/pdf_outline_service.h"

#include "support/pdf_builder.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>

#include <string>

using namespace quirewell;
using quirewell::testing::PdfBuilder;

namespace {

// Every page's label, "-" for none, a space between.
std::string labelsOf(const LoadedPdf& loaded) {
    std::string text;
    for (int page = 1; page <= loaded.pageCount; ++page) {
        // A page can have no label, for instance one before the first range. That differs from an
        // empty label, so it is printed as "-" and the number of words still matches the number of
        // pages.
        const auto label = loaded.pageLabels.labelOf(page);
        text += (page > 1 ? " " : "") + (label ? label->toStdString() : std::string("-"));
    }
    return text;
}

} // namespace

TEST(PageLabelRead, TheCatalogsRangesAsFarAsTheyCanBeRead) {
    // An empty `warning` means that nothing may be said about the page numbers.
    struct Case {
        const char* name;
        const char* tree; // nullptr: no /PageLabels
        int pages;
        const char* labels;
        const char* warning;
    };
    // Keys in /Nums count pages from 0, and a range runs until the next key. In the book, key 4
    // starts the decimal numbers on the fifth page and key 8 the "A-" ones on the ninth. A bad
    // value costs only itself: with (junk) at key 2 the roman numbers run on to iii, and a /St of
    // -3 reads as 1.
    const Case cases[] = {
        {"none", nullptr, 2, "- -", ""},
        {"a book", "<< /Nums [0 << /S /r >> 4 << /S /D >> 8 << /S /D /P (A-) >>] >>", 10,
         "i ii iii iv 1 2 3 4 A-1 A-2", ""},
        {"a prefix alone, a first number", "<< /Nums [0 << /P (Cover) >> 1 << /S /D /St 5 >>] >>",
         3, "Cover 5 6", ""},
        {"the first page left out", "<< /Nums [2 << /S /A >>] >>", 4, "- - A B", ""},
        {"kids",
         "<< /Kids [<< /Nums [0 << /S /R >>] /Limits [0 0] >> "
         "<< /Nums [2 << /S /a >>] /Limits [2 2] >>] >>",
         4, "I II a b", ""},
        {"a range past the last page", "<< /Nums [0 << /S /D >> 50 << /S /r >>] >>", 3, "1 2 3",
         ""},
        {"a text prefix in UTF-16", "<< /Nums [0 << /S /D /P <FEFF00C40020> >>] >>", 1,
         "\xC3\x84 1", ""},
        {"a value that is no dictionary", "<< /Nums [0 << /S /r >> 2 (junk) 3 << /S /D >>] >>", 4,
         "i ii iii 1",
         "The printed page numbers of this PDF are damaged: 1 value could not be read"},
        {"a first number below 1", "<< /Nums [0 << /S /D /St -3 >>] >>", 2, "1 2",
         "The printed page numbers of this PDF are damaged: 1 value could not be read"},
        {"no number tree", "(nonsense)", 2, "- -",
         "The printed page numbers of this PDF are damaged and were read only in part"},
    };
    for (const auto& c : cases) {
        PdfBuilder builder;
        builder.addPages(c.pages).addOutline("One @1");
        if (c.tree != nullptr) {
            builder.setPageLabels(c.tree);
        }
        const LoadedPdf loaded = PdfOutlineService::load(builder.build());
        EXPECT_EQ(labelsOf(loaded), c.labels) << c.name;
        // The warning about page numbers is looked for as the last one, and the list is tested for
        // being empty first because back() needs an element. The outline's own warnings are not
        // judged here.
        const bool warned = !loaded.warnings.empty() &&
                            loaded.warnings.back().starts_with("The printed page numbers");
        EXPECT_EQ(warned ? loaded.warnings.back() : std::string(), c.warning) << c.name;
    }
}

// Labels given to a save replace the file's, as a number tree every reader reads back; without
// them, the file's labels object is written as it was.
TEST(PageLabelWrite, ReplacedWhenGivenAndKeptOtherwise) {
    using Style = PageLabelRange::Style;
    // /Extra has no meaning in a page label. It is there to show whether a save keeps the object
    // itself or writes a new one from the ranges it read, which would lose the key.
    const QByteArray labelled =
        PdfBuilder()
            .addPages(6)
            .addOutline("One @1")
            .setPageLabels("<< /Nums [0 << /S /R /Extra (kept) >> 2 << /S /D >>] >>")
            .build();
    struct Case {
        const char* name;
        // Nothing given and empty labels are different requests: nullopt keeps what the file has,
        // and an empty PageLabels removes it.
        std::optional<PageLabels> given;
        const char* labels;
    };
    // Given ranges count their first page from 1, unlike the keys in the file: {3, decimal} starts
    // on the third page, which gives "i ii 1 2" for the first four.
    const Case cases[] = {
        {"kept", std::nullopt, "I II 1 2 3 4"},
        {"replaced",
         PageLabels({{1, Style::lowerRoman, {}, 1},
                     {3, Style::decimal, {}, 1},
                     {5, Style::upperLetters, QStringLiteral("Anhang "), 1}}),
         "i ii 1 2 Anhang A Anhang B"},
        // Before the first range, pages read as their numbers.
        {"from the third page", PageLabels({{3, Style::none, QStringLiteral("Plate"), 1}}),
         "1 2 Plate Plate Plate Plate"},
        {"removed", PageLabels(), "- - - - - -"},
    };
    for (const auto& c : cases) {
        const QByteArray written = PdfOutlineService::writeOutlinesSync(
            labelled, PdfOutlineService::load(labelled).outline, true, {}, nullptr, c.given);
        const LoadedPdf loaded = PdfOutlineService::load(written);
        EXPECT_EQ(labelsOf(loaded), c.labels) << c.name;
        // Reading back without a warning shows that the number tree the save wrote is sound, not
        // only that its labels come out right.
        EXPECT_TRUE(loaded.warnings.empty()) << c.name;
        if (!c.given) {
            QPDF pdf;
            // qpdf reads from this memory without copying it, so `written` has to outlive `pdf`.
            pdf.processMemoryFile("written", written.constData(), std::size_t(written.size()));
            // qpdf writes the keys of a dictionary in sorted order, so /Extra comes before /S here
            // although the source has them the other way round.
            EXPECT_EQ(pdf.getRoot().getKey("/PageLabels").unparseResolved(),
                      "<< /Nums [ 0 << /Extra (kept) /S /R >> 2 << /S /D >> ] >>");
        }
    }
}
