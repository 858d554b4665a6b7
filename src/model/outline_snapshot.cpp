#include "model/outline_snapshot.h"

namespace quirewell {

OutlineSnapshot::OutlineSnapshot(const OutlineList& items) : _top(items.size()) {
    // Walked without recursion: the tree may be as deep as the depth limit.
    std::vector<std::pair<const OutlineList*, std::size_t>> stack{{&items, 0}};
    while (!stack.empty()) {
        auto& [list, next] = stack.back();
        if (next == list->size()) {
            stack.pop_back();
            continue;
        }
        const OutlineItem& item = *(*list)[next++];
        _values.push_back({item.title, item.page, item.target, item.style, item.closed, item.kept,
                           item.origin, item.children.size()});
        if (!item.children.empty()) {
            stack.emplace_back(&item.children, 0);
        }
    }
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
