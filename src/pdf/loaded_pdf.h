#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <string>
#include <vector>

namespace quirewell {

// What a PDF holds for the editor: its page count and its outline, every item with a page.
struct LoadedPdf {
    int pageCount = 0;
    OutlineList outline;
    PageLabels pageLabels;          // the printed page numbers, when the document has them
    bool showOutlineOnOpen = false; // the catalog's /PageMode is /UseOutlines
    // What the user must know about damage found while reading, one sentence each: bookmarks
    // or pages that could not be read, and the problems repaired on the way.
    std::vector<std::string> warnings;
};

} // namespace quirewell
