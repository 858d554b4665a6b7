#pragma once

#include "model/outline_item.h"

namespace quirewell {

// What a PDF holds for the editor: its page count and its outline, every item with a page.
struct LoadedPdf {
    int pageCount = 0;
    OutlineList outline;
};

} // namespace quirewell
