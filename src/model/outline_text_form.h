#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quirewell {

// An outline as plain text, to edit elsewhere and bring back: one item a line, a tab for each
// level of nesting (read back too where an editor made each tab the same number of spaces), the
// title, a tab and the PDF page number, with the printed page number in
// brackets after it where the document prints another ("17\t[xv]" reads "17 [xv]"). An item
// without a page has no tab after its title.
class OutlineTextForm {
public:
    // Tabs and line breaks inside a title are written as spaces, and an empty title as one
    // space (read back as empty): the form has no other way to hold them. An item with neither
    // title nor page is a blank line, which reads as nothing.
    static QString write(const OutlineList& items, const PageLabels* labels = nullptr);

    struct Read {
        OutlineList items;
        // "Line 4: ..." for each line that could not be read as it stands; it is read as near
        // to it as can be, or left out when nothing of it is an item.
        QStringList problems;
        std::vector<int> problemLines; // 1-based, one a problem
    };
    // Reads what write gives, exactly: titles, levels and PDF page numbers. The printed number
    // in brackets follows from the page and is not read.
    static Read read(const QString& text);
};

} // namespace quirewell
