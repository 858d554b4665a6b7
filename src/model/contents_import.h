#pragma once

#include "model/contents_parser.h"
#include "model/outline_item.h"
#include "model/page_labels.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quirewell {

// Text given to import as an outline: an outline in the plain-text form, whose pages are PDF
// pages, or a table of contents as printed, whose pages go through the document's labels or an
// offset. One reading for the window's preview and the command line.
class ContentsImport {
public:
    struct Read {
        bool textForm = false;
        OutlineList items;
        // For a table of contents, one an item in the order of a walk down the tree.
        std::vector<ContentsParser::Entry> entries;
        QStringList problems;          // "Line 7: ..."
        std::vector<int> problemLines; // 1-based, in the order of the problems
        std::vector<int> skipped;      // lines left out as page headers
    };
    static Read read(const QString& text, const ContentsParser::Options& options);

    // The offset that maps printed page numbers to PDF pages, found from the PDF's text: an
    // entry whose title is printed on exactly one page near its printed page number votes
    // for the difference, and the offset most entries vote for, by at least two and more than
    // any other, wins. The opening entries decide it; entries spread over the rest are then
    // looked for where it puts them, and those found there agree too.
    struct Offset {
        std::optional<int> offset;
        // Entries found where it puts them, with the PDF page, in the order of the entries.
        std::vector<std::pair<std::size_t, int>> agreed;
        int asked = 0; // entries looked for
    };
    // `pageText` gives a page's text (1-based); pages from `skippedFrom` to `skippedTo`, the
    // contents pages themselves, are not searched.
    static Offset findOffset(const std::vector<ContentsParser::Entry>& entries, int pageCount,
                             const std::function<QString(int page)>& pageText, int skippedFrom = 0,
                             int skippedTo = -1);

    // How many of the entries, spread over the contents, stand on the pages they were read as:
    // the check of a reading through the document's printed page numbers.
    static Offset checkPages(const std::vector<ContentsParser::Entry>& entries,
                             const std::function<QString(int page)>& pageText, int skippedFrom = 0,
                             int skippedTo = -1);

    // Whether `title` stands in a page's text, as the searches above look for it.
    static bool standsIn(const QString& title, const QString& pageText);
};

} // namespace quirewell
