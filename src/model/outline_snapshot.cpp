/*
 * Flattens an outline into one vector in display order and builds a tree of new items from it
 * again. No links are stored: the constructor notes how many children each item has, and items()
 * reads the values in the same order, so the counts alone restore the nesting.
 */
#include "model/outline_snapshot.h"

#include "model/outline_walk.h"

namespace quirewell {

OutlineSnapshot::OutlineSnapshot(const OutlineList& items) : _top(items.size()) {
    // Counted first: grown as it goes, the values of a big outline would be moved many times.
    std::size_t count = 0;
    walkOutline(items, [&count](const OutlineItemPtr&, const OutlineList&, std::size_t,
                                const OutlineItemPtr&) {
        ++count;
        return OutlineWalk::into;
    });
    _values.reserve(count);
    walkOutline(items, [this](const OutlineItemPtr& item, const OutlineList&, std::size_t,
                              const OutlineItemPtr&) {
        Values& values = _values.emplace_back();
        values.title = item->title;
        values.kept = item->kept;
        values.page = item->page;
        values.origin = item->origin;
        // With A holding B and C, and D after A, the counts are A 2, B 0, C 0, D 0, and _top is 2.
        values.children = std::uint32_t(item->children.size());
        // One part that differs stores all three, because items() takes the look either wholly
        // from the kept entry or wholly from _looks.
        if (!item->hasKeptTarget() || !item->hasKeptStyle() || !item->hasKeptClosed()) {
            values.look = std::int32_t(_looks.size());
            _looks.push_back({item->target, item->style, item->closed});
        }
        return OutlineWalk::into;
    });
}

OutlineList OutlineSnapshot::items() const {
    OutlineList top;
    top.reserve(_top);
    // The lists being filled, each with how many items it still takes.
    std::vector<std::pair<OutlineList*, std::size_t>> open{{&top, _top}};
    for (const Values& values : _values) {
        // Several lists can be full at once, when the last item of a deep branch is also the last
        // of its parent's list. The counts add up to the number of values, so a list with room is
        // found before `open` runs out.
        while (open.back().second == 0) {
            open.pop_back();
        }
        auto& [list, left] = open.back();
        --left;
        OutlineItemPtr item = OutlineItem::create(values.title, values.page);
        item->kept = values.kept;
        item->origin = values.origin;
        if (values.look < 0) {
            item->takeKeptLook();
        } else {
            const Look& look = _looks[std::size_t(values.look)];
            item->target = look.target;
            item->style = look.style;
            item->closed = look.closed;
        }
        list->push_back(item);
        if (values.children > 0) {
            item->children.reserve(values.children);
            // This may move the elements of `open`, so `list` and `left` must not be used after
            // it. The pointer to the child list stays good, since that list lives in the item.
            open.emplace_back(&item->children, values.children);
        }
    }
    return top;
}

} // namespace quirewell
