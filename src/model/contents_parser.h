#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quirewell {

// Reads a table of contents as it comes off a contents page or a web page, one entry a line:
// "2.3 Installing on Windows ........ 23". The page stands at the end after a leader, a tab or
// spaces, in numbers or roman numerals (after one space only where the text sets no page
// apart more); levels come from the indentation when there is any, in the unit the text steps
// in, else from the numbering ("1", "1.2", "A.1", "IV", "Chapter 3", "Part II", "Appendix B"),
// else all are at one level. Where the indentation and the numbering disagree, the numbering
// decides: "1.2.1" and "1.2.2" are siblings whatever their indent. A title wrapped over two
// lines is joined, and lines that are only a page header ("Contents", a bare page number) are
// left out.
class ContentsParser {
public:
    struct Options {
        const PageLabels* labels = nullptr; // printed pages through the document's labels
        int offset = 0;                     // else PDF page = printed page + offset
        int pageCount = 0;                  // pages past it are said
        // Whether a title stands on a PDF page; where given, it tells apart pages that print
        // one number.
        std::function<bool(const QString& title, int page)> titleOn;
    };

    struct Entry {
        int line = 0;  // 1-based, of the text given
        int level = 0; // 0 for the top
        QString title;
        QString printed;         // the page as printed, empty when the line has none
        std::optional<int> page; // the PDF page
        // Where several pages print the number and neither the order of the entries nor the
        // document's text tells which one is meant: all of them (`page` is the first).
        std::vector<int> couldBe;
    };
    struct Result {
        std::vector<Entry> entries;
        QStringList problems;          // "Line 7: ..." for what was not read as it stands
        std::vector<int> problemLines; // 1-based, one a problem
        std::vector<int> skipped;      // lines left out as page headers
        OutlineList items() const;
    };

    static Result parse(const QString& text, const Options& options);

    // The kind of numbering a title starts with, where it tells a level for sure: "part", "0" for
    // a chapter ("3", "Chapter 3", "IV."), "1" for "3.2", and so on; empty for none.
    static QString numberingOf(const QString& title);

    // Whether a line is the heading of a contents ("Contents", "Table des matières", "目次").
    static bool isContentsHeading(const QString& line);

    // Whether the text is an outline as OutlineTextForm writes it (its pages are PDF pages):
    // every line a title after tabs, with a tab and a page, and the printed one in brackets,
    // or none.
    static bool isTextForm(const QString& text);
};

} // namespace quirewell
