#pragma once

#include "model/outline_item.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quirewell {

// What a save makes of values it cannot write as they are, so that it is said before and after
// saving: an item with a blank title is left out with everything under it, and a page that is
// missing or outside the document is written as the nearest page. What the file gave an item is
// written as it was: a blank title read from it, and the page the item was read with.
class SavedValues {
public:
    static bool isLeftOut(const OutlineItem& item);
    // The page written instead of the item's own, when it is another; none in a document
    // without pages, which takes no items.
    static std::optional<int> pageInstead(const OutlineItem& item, int pageCount);

    // What the row of the item says: "No title: this item and its 3 children will not be saved".
    static QString leftOutText(const OutlineItem& item);
    // "Page 99 is past the end: saved as 30", "No page: saved as 1"; empty when the page is
    // written as it is.
    static QString pageText(const OutlineItem& item, int pageCount);

    // Over an outline in display order. Items under a left-out item are only counted.
    struct Report {
        int leftOut = 0;
        int underLeftOut = 0;
        int withoutPage = 0;
        int pageOutside = 0;
        OutlineItemPtr first; // the first item left out or given another page

        bool any() const { return leftOut + withoutPage + pageOutside > 0; }
        // One sentence for each kind there is, without a final stop, before saving ("2 items
        // have no title and will not be saved, with 5 items under them") or after it ("2 items
        // had no title and were not saved, with 5 items under them").
        QStringList sentences(bool saved = false) const;
    };
    static Report of(const OutlineList& items, int pageCount);
};

} // namespace quirewell
