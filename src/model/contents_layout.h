#pragma once

#include "model/text_layout.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace quirewell {

// A printed table of contents read from its pages as laid out: each entry a line of text,
// indented four spaces for each step of its left edge (the edges found over all its pages), its
// title, and its page after a leader when a number stands in the right-hand column or after a
// leader. A title wrapped over lines is joined; lines repeated at one place on several pages
// (running heads, footers, page numbers) are left out. The text reads as any pasted contents
// does.
class ContentsLayout {
public:
    struct Read {
        QString text;
        QStringList leftOut; // the lines left out as running heads, one of each kind
        int leftOutCount = 0;
        int pagedEntries = 0; // entries with a page: none, and the pages are no contents
    };
    static Read read(const std::vector<PageText>& pages);

    // The run of pages that reads as a table of contents: most lines end in a page number in a
    // right-hand column, the numbers rising down the page. The first such run among the pages
    // given (the front of the document); none when no page reads so.
    static std::optional<std::pair<int, int>> findPages(const std::vector<PageText>& pages);

    // A page number as a contents prints it: up to five digits, or a roman numeral.
    static bool isPageNumber(const QString& word);
};

} // namespace quirewell
