#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quirewell {

// Reads a table of contents as it comes off a contents page or a web page, one entry a line:
// "2.3 Installing on Windows ........ 23". The page stands at the end after a leader, a tab or
// spaces, in numbers or roman numerals; levels come from the indentation when there is any,
// else from the numbering ("1", "1.2", "A.1", "IV", "Chapter 3", "Part II", "Appendix B"),
// else all are at one level. A title wrapped over two lines is joined, and lines that are only
// a page header ("Contents", a bare page number) are left out.
class ContentsParser {
public:
    struct Options {
        const PageLabels* labels = nullptr; // printed pages through the document's labels
        int offset = 0;                     // else PDF page = printed page + offset
        int pageCount = 0;                  // pages past it are said
    };

    struct Entry {
        int line = 0;  // 1-based, of the text given
        int level = 0; // 0 for the top
        QString title;
        QString printed;         // the page as printed, empty when the line has none
        std::optional<int> page; // the PDF page
    };
    struct Result {
        std::vector<Entry> entries;
        QStringList problems;          // "Line 7: ..." for what was not read as it stands
        std::vector<int> problemLines; // 1-based, one a problem
        std::vector<int> skipped;      // lines left out as page headers
        OutlineList items() const;
    };

    static Result parse(const QString& text, const Options& options);

    // Whether the text is an outline as OutlineTextForm writes it (its pages are PDF pages):
    // every line a title after tabs, with a tab and a page, and the printed one in brackets,
    // or none.
    static bool isTextForm(const QString& text);
};

} // namespace quirewell
