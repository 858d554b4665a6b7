/*
 * Predicts how an outline's titles and pages will differ once saved, and words it for one row or
 * for the whole outline. Two rules decide everything: isLeftOut for titles and pageInstead for
 * pages. The row texts and the report both rest on them, so a change to either rule reaches both.
 * The report walks the outline once and keeps counts, from which the sentences are built later in
 * either tense.
 */
#include "model/saved_values.h"

#include "model/page_number.h"

#include <vector>

namespace quirewell {

namespace {

// Counts all descendants but not the item itself, adding each list's size as it is taken up: three
// children, one with two of its own, make 3 + 2 = 5. The explicit stack keeps a deeply nested
// outline from using up the call stack.
int countBelow(const OutlineItem& item) {
    int count = 0;
    std::vector<const OutlineList*> lists{&item.children};
    while (!lists.empty()) {
        const OutlineList* list = lists.back();
        lists.pop_back();
        count += int(list->size());
        for (const auto& child : *list) {
            lists.push_back(&child->children);
        }
    }
    return count;
}

// "1 item has" or "3 items have".
QString items(int count, const char* one, const char* many) {
    return count == 1 ? QStringLiteral("1 item ") + QLatin1String(one)
                      : QString::number(count) + QStringLiteral(" items ") + QLatin1String(many);
}

} // namespace

bool SavedValues::isLeftOut(const OutlineItem& item) {
    // A blank title counts against the item only if it is not the one read from the file.
    return !item.hasTitleAsRead() && OutlineItem::isBlankTitle(item.title);
}

std::optional<int> SavedValues::pageInstead(const OutlineItem& item, int pageCount) {
    // A page read from the file is written as it was, while the file has it: a draft's kept
    // page may be one of another file.
    if (pageCount < 1 || (item.kept && item.page == item.kept->page && item.kept->page >= 1 &&
                          item.kept->page <= pageCount)) {
        return std::nullopt;
    }
    // With 30 pages, 99 becomes 30, -4 becomes 1 and a missing page becomes 1. An empty page never
    // equals the number written, so the comparison below lets a missing page through as a change.
    const int written = PageNumber::clamp(item.page.value_or(1), pageCount);
    if (item.page == written) {
        return std::nullopt;
    }
    return written;
}

QString SavedValues::leftOutText(const OutlineItem& item) {
    const int below = countBelow(item);
    if (below == 0) {
        return QStringLiteral("No title: this item will not be saved");
    }
    // The totals agree only when no child has children of its own; otherwise "children" would be
    // wrong and the last sentence speaks of items under it.
    if (below == int(item.children.size())) {
        return below == 1 ? QStringLiteral("No title: this item and its child will not be saved")
                          : QStringLiteral("No title: this item and its %1 children will not be "
                                           "saved")
                                .arg(below);
    }
    return QStringLiteral("No title: this item and the %1 items under it will not be saved")
        .arg(below);
}

QString SavedValues::pageText(const OutlineItem& item, int pageCount) {
    const std::optional<int> written = pageInstead(item, pageCount);
    if (!written) {
        return {};
    }
    if (!item.page) {
        return QStringLiteral("No page: saved as %1").arg(*written);
    }
    // A page that is present and gets replaced lies outside the document, so if it is not below 1
    // it must be past the end.
    return (*item.page < 1 ? QStringLiteral("Page %1 is before the first page: saved as %2")
                           : QStringLiteral("Page %1 is past the end: saved as %2"))
        .arg(*item.page)
        .arg(*written);
}

SavedValues::Report SavedValues::of(const OutlineList& list, int pageCount) {
    Report report;
    // Each entry holds a list and the index of its next item. Children are pushed before the next
    // sibling is read, which gives display order, and `first` depends on that.
    std::vector<std::pair<const OutlineList*, std::size_t>> stack{{&list, 0}};
    while (!stack.empty()) {
        auto& [items, index] = stack.back();
        if (index == items->size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before any push, so the walk resumes at the next sibling when the
        // children are done.
        const OutlineItemPtr& item = (*items)[index++];
        // The title is tested first: an item that is left out is not counted for its page too,
        // since that page is never written.
        if (isLeftOut(*item)) {
            ++report.leftOut;
            report.underLeftOut += countBelow(*item);
        } else if (pageInstead(*item, pageCount)) {
            ++(item->page ? report.pageOutside : report.withoutPage);
        }
        if (!report.first && (isLeftOut(*item) || pageInstead(*item, pageCount))) {
            report.first = item;
        }
        // A left-out item's children are not walked, as countBelow has already added them. A blank
        // item among them therefore counts in underLeftOut, not in leftOut.
        if (!isLeftOut(*item)) {
            stack.emplace_back(&item->children, 0); // the references above go stale here
        }
    }
    return report;
}

QStringList SavedValues::Report::sentences(bool saved) const {
    QStringList said;
    if (leftOut > 0) {
        QString sentence = saved ? items(leftOut, "had no title and was not saved",
                                         "had no title and were not saved")
                                 : items(leftOut, "has no title and will not be saved",
                                         "have no title and will not be saved");
        // The two counts agree separately: the number of items under follows underLeftOut, the
        // closing "it" or "them" follows leftOut. With 1 and 3 the ending is ", with 3 items under
        // it".
        if (underLeftOut > 0) {
            sentence += underLeftOut == 1
                            ? QStringLiteral(", with 1 item under ")
                            : QStringLiteral(", with %1 items under ").arg(underLeftOut);
            sentence += leftOut == 1 ? QStringLiteral("it") : QStringLiteral("them");
        }
        said << sentence;
    }
    // Naming page 1 outright is right because pageInstead starts a missing page from 1, which lies
    // within any document that has pages.
    if (withoutPage > 0) {
        said << (saved ? items(withoutPage, "had no page and was saved with page 1",
                               "had no page and were saved with page 1")
                       : items(withoutPage, "has no page and will be saved with page 1",
                               "have no page and will be saved with page 1"));
    }
    if (pageOutside > 0) {
        said << (saved ? items(pageOutside,
                               "had a page outside the document and was saved with the nearest "
                               "page",
                               "had pages outside the document and were saved with the nearest "
                               "page")
                       : items(pageOutside,
                               "has a page outside the document and will be saved with the "
                               "nearest page",
                               "have pages outside the document and will be saved with the "
                               "nearest page"));
    }
    return said;
}

} // namespace quirewell
