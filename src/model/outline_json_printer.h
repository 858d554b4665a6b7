#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <ostream>

namespace quirewell {

// An outline's JSON as the command line prints it: the item maps, each with the printed number
// of its page ("pageLabel", after "page") where the labels give one.
class OutlineJsonPrinter {
public:
    // `labels` may be null or empty: no "pageLabel" then.
    static Json toJson(const OutlineList& items, OriginKeys origins, const PageLabels* labels);
    // Prints toJson(...).dump(2) as it would stand `level` levels deep, an item at a time: a big
    // outline's JSON is never held whole.
    static void print(std::ostream& out, const OutlineList& items, OriginKeys origins,
                      const PageLabels* labels, int level);
};

} // namespace quirewell
