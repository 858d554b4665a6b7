#include "pdf/pdf_outline_service.h"

#include "support/pdf_builder.h"

#include <gtest/gtest.h>

#include <string>

using namespace quirewell;
using quirewell::testing::PdfBuilder;

namespace {

// Every page's label, "-" for none, a space between.
std::string labelsOf(const LoadedPdf& loaded) {
    std::string text;
    for (int page = 1; page <= loaded.pageCount; ++page) {
        const auto label = loaded.pageLabels.labelOf(page);
        text += (page > 1 ? " " : "") + (label ? label->toStdString() : std::string("-"));
    }
    return text;
}

} // namespace

TEST(PageLabelRead, TheCatalogsRangesAsFarAsTheyCanBeRead) {
    struct Case {
        const char* name;
        const char* tree; // nullptr: no /PageLabels
        int pages;
        const char* labels;
        const char* warning;
    };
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
        const bool warned = !loaded.warnings.empty() &&
                            loaded.warnings.back().starts_with("The printed page numbers");
        EXPECT_EQ(warned ? loaded.warnings.back() : std::string(), c.warning) << c.name;
    }
}
