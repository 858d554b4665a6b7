#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>

namespace quirewell {

// Where imported items go: in place of the outline, after its last item, or after the last
// child of the selected item.
enum class ImportPlacement { replace, after, under };

// What the import dialog works over.
struct OutlineImportRequest {
    QByteArray pdf;       // the document, for the text of its pages
    std::string password; // that opened it, empty for none
    int pageCount = 0;
    PageLabels labels;
    QString selectedTitle; // of the selected item
    bool hasSelection = false;
    bool outlineEmpty = true;
    // Shows a place in the viewport: a 1-based page and the height on it from its foot. Empty
    // without a viewport.
    std::function<void(int page, double top)> showPlace;
};

// What the import dialog answers.
struct OutlineImport {
    OutlineList items;
    ImportPlacement placement = ImportPlacement::after;
};

} // namespace quirewell
