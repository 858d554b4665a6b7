/*
 * Checks how the user is told what a save would change in an outline, as counted sentences for the
 * whole tree and as short texts for one row. An item with a blank title is left out together with
 * everything under it, and a missing or outside page is replaced by one the document has. An item
 * may also carry the entry it was read from, and a blank title that still matches that entry is
 * not left out.
 */
#include "model/saved_values.h"

#include "support/outline_text.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <string>

using namespace quirewell;
using quirewell::testing::findItem;
using quirewell::testing::parseOutline;

namespace {

// Makes one string of the report, so that the order of its sentences is checked as well.
std::string joined(const QStringList& sentences) {
    return sentences.join(QStringLiteral(". ")).toStdString();
}

} // namespace

TEST(SavedValues, TheReportCountsWhatASaveWouldNotWriteAsShown) {
    struct Case {
        const char* outline;
        int pageCount;
        const char* before; // the sentences before a save
        const char* after;  // and after it
        const char* first;  // the first item concerned
    };
    // Items under a left-out one are counted at every depth: "B" and its child "C" make 2. Titles
    // of only spaces or tabs count as none. The sentences go by kind, but the first item goes by
    // place in the outline: "A @99" comes first although its sentence is the last.
    const Case cases[] = {
        {"A @1\n  B @2", 3, "", "", ""},
        {"A @1\n\"\" @2\n  B @2\n    C @3\nD @4", 30,
         "1 item has no title and will not be saved, with 2 items under it",
         "1 item had no title and was not saved, with 2 items under it", ""},
        {"\" \" @1\n\"\t\" @2\n  B", 3,
         "2 items have no title and will not be saved, with 1 item under them",
         "2 items had no title and were not saved, with 1 item under them", " "},
        // Under a left-out item, nothing else is counted: it is not written at all.
        {"A @99\nB\n\"\"\n  C @0", 30,
         "1 item has no title and will not be saved, with 1 item under it. 1 item has no page "
         "and will be saved with page 1. 1 item has a page outside the document and will be "
         "saved with the nearest page",
         "1 item had no title and was not saved, with 1 item under it. 1 item had no page and was "
         "saved with page 1. 1 item had a page outside the document and was saved with the "
         "nearest page",
         "A"},
        {"A @0\nB @-2\nC @31", 30,
         "3 items have pages outside the document and will be saved with the nearest page",
         "3 items had pages outside the document and were saved with the nearest page", "A"},
        // A document without pages takes no items: there is no page to name.
        {"A @4", 0, "", "", ""},
    };
    for (const auto& c : cases) {
        const OutlineList items = parseOutline(c.outline);
        const SavedValues::Report report = SavedValues::of(items, c.pageCount);
        EXPECT_EQ(joined(report.sentences()), c.before) << c.outline;
        EXPECT_EQ(joined(report.sentences(true)), c.after) << c.outline;
        EXPECT_EQ(report.any(), *c.before != '\0') << c.outline;
        // An empty name in the table has two meanings. With no sentences expected it stands for no
        // item at all, so the pointer must be null. With sentences expected it stands for an item
        // whose title is empty, which is checked on the item itself.
        if (*c.first != '\0' || *c.before == '\0') {
            EXPECT_EQ(report.first,
                      *c.first ? findItem(items, QString::fromUtf8(c.first)) : nullptr)
                << c.outline;
        } else {
            EXPECT_TRUE(report.first && report.first->title.isEmpty()) << c.outline;
        }
    }
}

TEST(SavedValues, WhatARowSays) {
    struct Case {
        const char* outline; // of the first item
        int pageCount;
        const char* title;
        const char* page;
    };
    // The wording depends on the shape of the tree: one child, several children, or, once
    // something is nested deeper, the number of all items below. "C" under "B" therefore gives
    // "the 2 items under it", not "2 children". Page 30 of 30 is still inside and gives no text.
    const Case cases[] = {
        {"A @3", 30, "", ""},
        {"\"\" @3", 30, "No title: this item will not be saved", ""},
        {"\"\" @3\n  B @4", 30, "No title: this item and its child will not be saved", ""},
        {"\"\" @3\n  B @4\n  C @5", 30, "No title: this item and its 2 children will not be saved",
         ""},
        {"\"\" @3\n  B @4\n    C @5", 30,
         "No title: this item and the 2 items under it will not be saved", ""},
        {"A @99", 30, "", "Page 99 is past the end: saved as 30"},
        {"A @0", 30, "", "Page 0 is before the first page: saved as 1"},
        {"A @-7", 30, "", "Page -7 is before the first page: saved as 1"},
        {"A", 30, "", "No page: saved as 1"},
        {"A @30", 30, "", ""},
    };
    for (const auto& c : cases) {
        const OutlineList items = parseOutline(c.outline);
        const OutlineItem& item = *items.front();
        // The text is asked for only when the item is left out; an empty string stands for a row
        // with nothing to say.
        EXPECT_EQ(SavedValues::isLeftOut(item) ? SavedValues::leftOutText(item) : QString(),
                  c.title)
            << c.outline;
        EXPECT_EQ(SavedValues::pageText(item, c.pageCount), c.page) << c.outline;
    }
}

TEST(SavedValues, WhatTheFileGaveIsWrittenAsItWas) {
    // A blank title and a page, both as read: the save writes the entry as it was.
    const OutlineItemPtr item = parseOutline("\" \" @30").front();
    // The kept page and the title as read both equal the item's own values, which marks the item
    // as unedited.
    KeptEntry kept;
    kept.page = 30;
    kept.title = "( )";
    kept.titleAsRead = QStringLiteral(" ");
    item->kept = kept;
    EXPECT_FALSE(SavedValues::isLeftOut(*item));
    EXPECT_EQ(SavedValues::pageInstead(*item, 30), std::nullopt);
    EXPECT_FALSE(SavedValues::of({item}, 30).any());
    // Read from a file of more pages (a draft applied to another file), the page is the
    // nearest one here, and said.
    EXPECT_EQ(SavedValues::pageInstead(*item, 20), 20);
    // The kept page is no exemption here: 30 equals the page as read, but a document of 20 pages
    // has no such page.
    EXPECT_EQ(SavedValues::pageText(*item, 20), "Page 30 is past the end: saved as 20");

    // Edited, they are the user's values.
    item->title = QString();
    item->page = 41;
    // The title in the file was blank as well, but an empty string is not the " " that was read,
    // so the item no longer counts as unchanged.
    EXPECT_TRUE(SavedValues::isLeftOut(*item));
    item->title = QStringLiteral("T");
    // The result equals the page once read, yet it comes from 41 being past the end of 30 pages,
    // so it is given as a replacement.
    EXPECT_EQ(SavedValues::pageInstead(*item, 30), 30);
}
