#include "model/outline_snapshot.h"

#include "model/outline_walk.h"

namespace quirewell {

OutlineSnapshot::OutlineSnapshot(const OutlineList& items) : _top(items.size()) {
    walkOutline(items, [this](const OutlineItemPtr& item, const OutlineList&, std::size_t,
                              const OutlineItemPtr&) {
        _values.push_back({item->title, item->page, item->target, item->style, item->closed,
                           item->kept, item->origin, item->children.size()});
        return OutlineWalk::into;
    });
}

OutlineList OutlineSnapshot::items() const {
    OutlineList top;
    top.reserve(_top);
    // The lists being filled, each with how many items it still takes.
    std::vector<std::pair<OutlineList*, std::size_t>> open{{&top, _top}};
    for (const Values& values : _values) {
        while (open.back().second == 0) {
            open.pop_back();
        }
        auto& [list, left] = open.back();
        --left;
        OutlineItemPtr item = OutlineItem::create(values.title, values.page);
        item->target = values.target;
        item->style = values.style;
        item->closed = values.closed;
        item->kept = values.kept;
        item->origin = values.origin;
        list->push_back(item);
        if (values.children > 0) {
            item->children.reserve(values.children);
            open.emplace_back(&item->children, values.children);
        }
    }
    return top;
}

} // namespace quirewell
