#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <QByteArray>
#include <QString>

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
};

// What the import dialog answers.
struct OutlineImport {
    OutlineList items;
    ImportPlacement placement = ImportPlacement::after;
};

} // namespace quirewell
