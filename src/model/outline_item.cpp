/*
 * Builds, copies, trims and pairs trees of outline items, and turns them into JSON and back. An
 * item's look (target, style, closed) stands beside the kept entry it was read with. Writing
 * leaves out a part of the look that is at its default and equals the entry's, so reading first
 * takes the look from the entry and then lets the map's own keys replace it. Two trees are paired
 * by origin: keptByOrigin indexes one, and the items of the other are looked up there, so origins
 * must be set first. Copies share one kept entry until SharedKept::edit gives an item its own.
 */
#include "model/outline_item.h"

#include "model/json_fields.h"
#include "model/type_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace quirewell {

namespace {

// Relaxed increments are enough: serials need only differ from each other, and no other data is
// ordered by them.
std::atomic<std::uint64_t> nextSerial{1};
// Lives as long as the program, because adoptOriginsByPosition puts its address on a stack that
// outlasts the loop step.
const OutlineList kNoItems;

// Takes one UTF-16 unit at a time, which is enough because the whole set lies below U+10000; half
// of a surrogate pair does not match.
bool isTitleSpace(char16_t c) {
    switch (c) {
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return (c >= 0x0009 && c <= 0x000D) || (c >= 0x2000 && c <= 0x200A);
    }
}

} // namespace

// There must be an entry: an empty SharedKept would be dereferenced here. Use the reference at
// once, since a copy of this SharedKept made later shares the entry and would see further writes.
KeptEntry& SharedKept::edit() {
    if (_entry.use_count() != 1) {
        _entry = std::make_shared<const KeptEntry>(*_entry);
    }
    // Owned by this item alone now, and made non-const: only the pointer's type says const.
    return const_cast<KeptEntry&>(*_entry);
}

OutlineItem::OutlineItem(QString title_, std::optional<int> page_, OutlineList children_)
    : title(std::move(title_)), page(page_), children(std::move(children_)),
      _serial(nextSerial.fetch_add(1, std::memory_order_relaxed)) {
}

OutlineItemPtr OutlineItem::create(QString title, std::optional<int> page, OutlineList children) {
    return std::make_shared<OutlineItem>(std::move(title), page, std::move(children));
}

// A deep copy of the tree with new serials, recursing once per level. A field added to the item
// must be carried over here and in trimmed(), as neither copies the object as a whole.
OutlineItemPtr OutlineItem::copy() const {
    OutlineList copies;
    copies.reserve(children.size());
    for (const auto& child : children) {
        copies.push_back(child->copy());
    }
    OutlineItemPtr item = create(title, page, std::move(copies));
    // Shares the entry instead of duplicating it; the raised use count is what makes edit() copy
    // before a change.
    item->kept = kept;
    item->origin = origin;
    item->target = target;
    item->style = style;
    item->closed = closed;
    return item;
}

bool OutlineItem::hasTitleAsRead() const {
    // Without a kept /Title, the title read needed no trimming: trimming one the user typed
    // over it is what it would be anyway.
    return kept && kept->title && title == kept->titleAsRead;
}

// Without an entry this sets no target, plain style and open, the same defaults the three hasKept
// functions compare with, so all three hold right after the call.
void OutlineItem::takeKeptLook() {
    target = kept ? kept->target : std::nullopt;
    style = kept ? kept->style() : OutlineStyle();
    closed = kept && kept->closed;
}

bool OutlineItem::hasKeptTarget() const {
    return target == (kept ? kept->target : std::nullopt);
}

// The entry's style is worked out from its flags and color on each call, not stored.
bool OutlineItem::hasKeptStyle() const {
    return style == (kept ? kept->style() : OutlineStyle());
}

bool OutlineItem::hasKeptClosed() const {
    return closed == (kept && kept->closed);
}

// Calls trimmedList for the children, which calls this for each of them. "  A " becomes "A", but
// stays "  A " when a kept /Title reads as exactly that.
OutlineItemPtr OutlineItem::trimmed() const {
    OutlineItemPtr item =
        create(hasTitleAsRead() ? title : trimTitle(title), page, trimmedList(children));
    item->kept = kept;
    item->origin = origin;
    item->target = target;
    item->style = style;
    item->closed = closed;
    return item;
}

OutlineList OutlineItem::trimmedList(const OutlineList& items) {
    OutlineList kept;
    for (const auto& item : items) {
        auto result = item->trimmed();
        // Asked of the trimmed copy, which carries the kept entry for this purpose. A title of
        // blanks is empty by now and is dropped, unless the kept /Title itself read as empty: then
        // it counts as read and stays.
        if (!result->title.isEmpty() || result->hasTitleAsRead()) {
            kept.push_back(std::move(result));
        }
    }
    return kept;
}

// Numbers a parent before its children and those before its next sibling. With first 0, A holding
// B and C, followed by D, gives A 0, B 1, C 2, D 3, and returns 4.
int OutlineItem::numberOrigins(const OutlineList& items, int first) {
    // A stack rather than recursion: the walk runs over every outline read, however deep.
    int next = first;
    std::vector<std::pair<const OutlineList*, std::size_t>> stack{{&items, 0}};
    while (!stack.empty()) {
        auto& [list, index] = stack.back();
        if (index == list->size()) {
            stack.pop_back();
            continue;
        }
        // The index must move on before the emplace_back below, which may reallocate the stack and
        // leave list and index dangling. The item reference points into the outline, not the
        // stack, so it stays valid.
        const OutlineItemPtr& item = (*list)[index++];
        item->origin = next++;
        if (!item->children.empty()) {
            stack.emplace_back(&item->children, 0);
        }
    }
    return next;
}

void OutlineItem::adoptOriginsByPosition(const OutlineList& baseline, const OutlineList& edited) {
    std::vector<std::pair<const OutlineList*, const OutlineList*>> stack{{&baseline, &edited}};
    while (!stack.empty()) {
        // Taken by value, since the pair is popped on the next line.
        const auto [from, to] = stack.back();
        stack.pop_back();
        for (std::size_t j = 0; j < to->size(); ++j) {
            const OutlineItemPtr& item = (*to)[j];
            // With baseline origins 0 and 3 on a level and three edited items there, the first two
            // get 0 and 3 and the third gets none. A baseline item without an origin passes on
            // that lack too.
            if (j < from->size()) {
                item->origin = (*from)[j]->origin;
                stack.emplace_back(&(*from)[j]->children, &item->children);
            } else {
                item->origin.reset();
                // Pairing with an empty list clears the origins of the whole subtree, not just of
                // this item.
                stack.emplace_back(&kNoItems, &item->children);
            }
        }
    }
}

namespace {

// The items of the outline that came from the file and keep its entry, by their origin.
std::unordered_map<int, const OutlineItem*> keptByOrigin(const OutlineList& items) {
    // Holds plain pointers, so the map may be used only while the items it was made from are
    // alive.
    std::unordered_map<int, const OutlineItem*> own;
    std::vector<const OutlineList*> lists{&items};
    while (!lists.empty()) {
        const OutlineList* list = lists.back();
        lists.pop_back();
        for (const OutlineItemPtr& item : *list) {
            if (item->origin && item->kept) {
                // An origin already in the map is left as it is, so of two items with the same
                // origin the one visited first counts.
                own.emplace(*item->origin, item.get());
            }
            lists.push_back(&item->children);
        }
    }
    return own;
}

} // namespace

void KeptEntry::dropTarget() {
    // Page 0 is no page: the item's own page is written, as for a changed page.
    page = 0;
    view.reset();
    named.reset();
    destination.reset();
    action.reset();
    object.reset();
    // This text holds the entry's keys with their references, the destination among them, so
    // keeping it would bring the dropped target back.
    asRead.reset();
    // Clears the entry's target only. The item's own target field is separate and remains, so an
    // item that had one no longer matches its entry.
    target.reset();
    // A fingerprint no document has: values naming objects of the other file stay out.
    document = std::string();
}

int OutlineItem::dropTargetsNotIn(const OutlineList& file, const OutlineList& items) {
    const std::unordered_map<int, const OutlineItem*> own = keptByOrigin(file);
    int dropped = 0;
    std::vector<const OutlineList*> lists{&items};
    while (!lists.empty()) {
        const OutlineList* list = lists.back();
        lists.pop_back();
        for (const OutlineItemPtr& item : *list) {
            // Pushed before the test below, so that children of an item without an entry are still
            // visited.
            lists.push_back(&item->children);
            if (!item->kept) {
                continue;
            }
            const auto found = item->origin ? own.find(*item->origin) : own.end();
            // Compares the contents, not the pointers, because entries read from a draft's JSON
            // are objects of their own. The document fingerprint is one of the compared fields. An
            // item with an entry but no origin counts as not found.
            if (found == own.end() || *found->second->kept != *item->kept) {
                // Through edit(), so that other items sharing this entry keep their target.
                item->kept.edit().dropTarget();
                ++dropped;
            }
        }
    }
    return dropped;
}

void OutlineItem::adoptKeptByOrigin(const OutlineList& baseline, const OutlineList& edited) {
    const std::unordered_map<int, const OutlineItem*> own = keptByOrigin(baseline);
    std::vector<const OutlineList*> lists{&edited};
    while (!lists.empty()) {
        const OutlineList* list = lists.back();
        lists.pop_back();
        for (const OutlineItemPtr& item : *list) {
            lists.push_back(&item->children);
            // An item that has an entry is left alone, as is a new one without an origin; an
            // origin unknown to the baseline changes nothing either.
            if (item->kept || !item->origin) {
                continue;
            }
            if (const auto found = own.find(*item->origin); found != own.end()) {
                item->kept = found->second->kept;
                // The look comes from the baseline item, not from its entry, so whatever the
                // baseline item has now is taken.
                item->target = found->second->target;
                item->style = found->second->style;
                item->closed = found->second->closed;
            }
        }
    }
}

bool OutlineItem::jsonHasOrigins(const Json& array) {
    std::vector<const Json*> stack{&array};
    while (!stack.empty()) {
        const Json* list = stack.back();
        stack.pop_back();
        // Anything that is not an array is passed over, so malformed JSON gives false here and
        // throws nothing.
        if (!list->is_array()) {
            continue;
        }
        for (const Json& element : *list) {
            if (!element.is_object()) {
                continue;
            }
            if (element.contains("origin")) {
                return true;
            }
            if (const auto children = element.find("children"); children != element.end()) {
                stack.push_back(&*children);
            }
        }
    }
    return false;
}

// Covers the item and its whole subtree; none only when no page is set anywhere in it. No page on
// the item and 4 and 9 on its children gives 9.
std::optional<int> OutlineItem::highestKnownPage() const {
    std::optional<int> highest = page;
    for (const auto& child : children) {
        const auto childHighest = child->highestKnownPage();
        if (childHighest && (!highest || *childHighest > *highest)) {
            highest = childHighest;
        }
    }
    return highest;
}

Json OutlineItem::toJson(OriginKeys origins) const {
    Json map = fieldsToJson(origins);
    map["children"] = listToJson(children, origins);
    return map;
}

Json OutlineItem::fieldsToJson(OriginKeys origins) const {
    Json map = Json::object();
    map["title"] = title.toStdString();
    map["page"] = page ? Json(*page) : Json(nullptr);
    // An origin of 5 is written for known and all. A missing one is written as null for all and
    // left out for known; none leaves out both.
    if (origin ? origins != OriginKeys::none : origins == OriginKeys::all) {
        map["origin"] = origin ? Json(*origin) : Json(nullptr);
    }
    // What a reader of the JSON must be told: what differs from what the PDF had, and what
    // shows a new item is not plain, not at the top of its page or closed.
    if (target || !hasKeptTarget()) {
        // A null says the target the entry gives was taken off. Without the key, reading would
        // take the entry's target again.
        map["target"] = target ? target->toJson() : Json(nullptr);
    }
    if (!style.isPlain() || !hasKeptStyle()) {
        map["style"] = style.toJson();
    }
    // False is written too, when the entry is closed and the item has been opened.
    if (closed || !hasKeptClosed()) {
        map["closed"] = closed;
    }
    if (kept) {
        map["pdfEntry"] = kept->toJson();
    }
    return map;
}

Json KeptEntry::toJson() const {
    Json map = Json::object();
    map["page"] = page;
    // Writes a text only when there is one; fromJson reads a missing key as an absent text.
    const auto put = [&](const char* key, const KeptText& value) {
        if (value) {
            map[key] = *value;
        }
    };
    put("view", view);
    put("named", named);
    put("destination", destination);
    put("action", action);
    put("color", color);
    if (flags) {
        map["flags"] = *flags;
    }
    if (closed) {
        map["closed"] = true;
    }
    // Left out where the view gives it, as it nearly always does.
    if (target && (!view || OutlineTarget::fromView(*view) != target)) {
        map["target"] = target->toJson();
    }
    // The two title keys go together: fromJson reads titleAsRead only when there is a title.
    if (title) {
        map["title"] = *title;
        map["titleAsRead"] = titleAsRead.toStdString();
    }
    put("keys", keys);
    put("document", document);
    put("object", object);
    put("asRead", asRead);
    return map;
}

KeptEntry KeptEntry::fromJson(const Json& map) {
    if (!map.is_object()) {
        throw TypeError("an outline item's \"pdfEntry\" must be an object, not " +
                        JsonFields::typeName(map));
    }
    const JsonFields fields(map, "an outline item's \"pdfEntry\"");
    KeptEntry kept;
    // A missing page becomes 1, the field's own default. A dropped target's 0 is written by toJson
    // and so survives the round trip.
    kept.page = fields.integer("page").value_or(1);
    // Goes through JsonFields for its type check, so a number under a text key throws instead of
    // being taken as absent.
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const std::optional<QString> value = fields.string(key);
        return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
    };
    kept.view = text("view");
    kept.named = text("named");
    kept.destination = text("destination");
    kept.action = text("action");
    kept.color = text("color");
    kept.flags = fields.integer("flags");
    kept.closed = fields.boolean("closed").value_or(false);
    kept.title = text("title");
    if (kept.title) {
        kept.titleAsRead = fields.string("titleAsRead").value_or(QString());
    }
    kept.keys = text("keys");
    kept.document = text("document");
    kept.object = text("object");
    kept.asRead = text("asRead");
    // A null target counts as absent here, so the view is used, unlike an item's own "target",
    // where null means none.
    if (const Json* target = fields.value("target")) {
        kept.target = OutlineTarget::fromJson(*target);
    } else if (kept.view) {
        // Written before targets were kept apart: the view is the target.
        kept.target = OutlineTarget::fromView(*kept.view);
    }
    return kept;
}

Json OutlineItem::listToJson(const OutlineList& items, OriginKeys origins) {
    Json array = Json::array();
    // Reserves in the vector beneath, as Json has no reserve of its own.
    array.get_ref<Json::array_t&>().reserve(items.size());
    for (const auto& item : items) {
        array.push_back(item->toJson(origins));
    }
    return array;
}

OutlineItemPtr OutlineItem::fromJson(const Json& map) {
    return fromJsonAt(map, 1);
}

OutlineList OutlineItem::listFromJson(const Json& array) {
    return listFromJsonAt(array, 1);
}

OutlineItemPtr OutlineItem::_withoutChildren(const Json& map) {
    const JsonFields fields(map, "an outline item's");
    QString title = fields.string("title").value_or(QString());
    const std::optional<int> page = fields.integer("page");
    const std::optional<int> origin = fields.integer("origin");
    const Json* pdfEntry = fields.value("pdfEntry");
    OutlineItemPtr item = create(std::move(title), page);
    // A negative origin is ignored without an error, and the item then counts as new.
    if (origin && *origin >= 0) {
        item->origin = origin;
    }
    if (pdfEntry != nullptr) {
        item->kept = KeptEntry::fromJson(*pdfEntry);
    }
    // Must come after the entry is set and before the keys below. With a closed entry, a map
    // without "closed" gives a closed item, and one with "closed" false an open one.
    item->takeKeptLook();
    // Looked up in the map itself, because fields.value() would not tell a null from a missing
    // key.
    if (const auto target = map.find("target"); target != map.end()) {
        item->target = target->is_null()
                           ? std::nullopt
                           : std::optional<OutlineTarget>(OutlineTarget::fromJson(*target));
    }
    if (const auto style = map.find("style"); style != map.end()) {
        item->style = OutlineStyle::fromJson(*style);
    }
    if (const std::optional<bool> closed = fields.boolean("closed")) {
        item->closed = *closed;
    }
    return item;
}

OutlineItemPtr OutlineItem::fromJsonAt(const Json& map, int depth) {
    if (!map.is_object()) {
        throw TypeError("an outline item must be a JSON object, not " + JsonFields::typeName(map));
    }
    // Top items are at depth 1, so level 1000 is still read and an item at level 1001 throws.
    if (depth > kMaxOutlineDepth) {
        throw std::invalid_argument("the outline is nested deeper than " +
                                    std::to_string(kMaxOutlineDepth) + " levels");
    }
    // The item's own fields are checked before any child is read.
    OutlineItemPtr item = _withoutChildren(map);
    if (const auto children = map.find("children"); children != map.end()) {
        // A "children" that is not an array gives an item without children, not an error.
        item->children = listFromJsonAt(*children, depth + 1);
    }
    return item;
}

OutlineList OutlineItem::listFromJsonAt(const Json& array, int depth) {
    OutlineList items;
    if (!array.is_array()) {
        return items;
    }
    items.reserve(array.size());
    for (const auto& element : array) {
        // Skipped elements leave no gap, so an item's index may be lower than its element's.
        if (element.is_object()) {
            items.push_back(fromJsonAt(element, depth));
        }
    }
    return items;
}

namespace {

// "outline[2].children[0]"; the middle of a deep place is left out.
std::string placeName(const std::string& root, const std::vector<std::size_t>& place) {
    // Up to six levels are shown whole. With the eight indexes 0 to 7 the name is
    // outline[0].children[1].children[2]...children[5].children[6].children[7] (level 8). An empty
    // place gives the root alone.
    constexpr std::size_t shownAtEachEnd = 3;
    const bool cut = place.size() > 2 * shownAtEachEnd;
    std::string name = root;
    for (std::size_t level = 0; level < place.size(); ++level) {
        if (cut && level == shownAtEachEnd) {
            name += "...";
            // Jumps to the first of the last three levels; the dots already separate, so no
            // further one is added.
            level = place.size() - shownAtEachEnd;
        } else if (level > 0) {
            name += '.';
        }
        name += (level == 0 ? "[" : "children[") + std::to_string(place[level]) + "]";
    }
    if (cut) {
        name += " (level " + std::to_string(place.size()) + ")";
    }
    return name;
}

} // namespace

OutlineList OutlineItem::listFromJsonStrict(const Json& array, const std::string& root) {
    std::vector<std::size_t> place;
    return _listFromJsonStrict(array, place, root);
}

// The place vector is shared by all levels and holds the index path to the element being read: a
// level is pushed before the loop, counted up after each item and popped at the end. A throw
// leaves it as it is, which does not matter because it ends the whole read.
OutlineList OutlineItem::_listFromJsonStrict(const Json& array, std::vector<std::size_t>& place,
                                             const std::string& root) {
    // Returns the exception for the caller to throw, and names the place as it stands at that
    // moment.
    const auto fail = [&](const std::string& what) -> std::invalid_argument {
        return std::invalid_argument("at " + placeName(root, place) + ": " + what);
    };
    // Only the outermost array can fail here, before any index is pushed; nested ones are checked
    // below, where the place names their item.
    if (!array.is_array()) {
        throw fail("the outline must be an array of items, not " + JsonFields::typeName(array));
    }
    OutlineList items;
    items.reserve(array.size());
    place.push_back(0);
    for (const auto& element : array) {
        if (!element.is_object()) {
            throw fail("an outline item must be a JSON object, not " +
                       JsonFields::typeName(element));
        }
        // The place's size is the item's depth, so the limit is the one fromJsonAt keeps.
        if (place.size() > std::size_t(kMaxOutlineDepth)) {
            throw fail("the outline is nested deeper than " + std::to_string(kMaxOutlineDepth) +
                       " levels");
        }
        OutlineItemPtr item;
        // Covers the item's own fields only. With the recursion inside, a child's failure would be
        // given a place again at every level above it. A TypeError leaves here as
        // std::invalid_argument.
        try {
            item = _withoutChildren(element);
        } catch (const std::exception& e) {
            throw fail(e.what());
        }
        if (const auto children = element.find("children"); children != element.end()) {
            if (!children->is_array()) {
                throw fail("\"children\" must be an array, not " + JsonFields::typeName(*children));
            }
            item->children = _listFromJsonStrict(*children, place, root);
        }
        items.push_back(std::move(item));
        ++place.back();
    }
    place.pop_back();
    return items;
}

// The range is first up to but not including last. Two leading blanks, "Intro" and two trailing
// ones give 2 and 7, so five characters from 2. In a title of blanks the first loop meets last,
// and the result is empty.
QString OutlineItem::trimTitle(const QString& title) {
    qsizetype first = 0;
    qsizetype last = title.size();
    while (first < last && isTitleSpace(title.at(first).unicode())) {
        ++first;
    }
    while (last > first && isTitleSpace(title.at(last - 1).unicode())) {
        --last;
    }
    // With nothing to strip, the title itself is returned, which shares its data instead of
    // copying the characters.
    return first == 0 && last == title.size() ? title : title.mid(first, last - first);
}

QString OutlineItem::singleLineTitle(const QString& text) {
    const QString trimmed = trimTitle(text);
    QString line;
    line.reserve(trimmed.size());
    bool inRun = false;
    for (const QChar c : trimmed) {
        // "One", a line break, two spaces and "two" give "One two". A next-line character is
        // copied like a letter and ends the run, so white space on both sides of it leaves a space
        // on each. At the ends trimTitle has already removed it.
        if (isTitleSpace(c.unicode()) && c.unicode() != 0x0085) {
            if (!inRun) {
                line += u' ';
            }
            inRun = true;
        } else {
            line += c;
            inRun = false;
        }
    }
    return line;
}

// True for an empty title as well, since all_of holds for an empty range; this agrees with
// trimTitle giving an empty text.
bool OutlineItem::isBlankTitle(const QString& title) {
    return std::all_of(title.begin(), title.end(),
                       [](QChar c) { return isTitleSpace(c.unicode()); });
}

} // namespace quirewell
