/*
 * Gives an outline as JSON in two ways that must match: toJson builds one value, print writes the
 * same text straight to a stream. Both get an item's own map from fieldsOf and put "children"
 * after it, then recurse into the child list, so a change to the key order or to the layout has to
 * hold for both.
 */
#include "model/outline_json_printer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quirewell {

namespace {

bool hasLabels(const PageLabels* labels) {
    return labels != nullptr && !labels->empty();
}

// The item's map without its children, with its page's label after its page.
Json fieldsOf(const OutlineItem& item, OriginKeys origins, const PageLabels* labels) {
    Json fields = item.fieldsToJson(origins);
    if (!hasLabels(labels) || !item.page) {
        return fields;
    }
    const std::optional<QString> label = labels->labelOf(*item.page);
    if (!label) {
        return fields;
    }
    // A key added to the finished map would land after all the others, so the map is rebuilt with
    // the label set right behind "page". The values are moved out, as `fields` is not used again.
    Json labelled = Json::object();
    for (auto& [key, value] : fields.items()) {
        labelled[key] = std::move(value);
        if (key == "page") {
            labelled["pageLabel"] = label->toStdString();
        }
    }
    return labelled;
}

std::string indent(int level) {
    return std::string(std::size_t(level) * 2, ' ');
}

} // namespace

Json OutlineJsonPrinter::toJson(const OutlineList& items, OriginKeys origins,
                                const PageLabels* labels) {
    Json array = Json::array();
    for (const auto& item : items) {
        Json map = fieldsOf(*item, origins, labels);
        map["children"] = toJson(item->children, origins, labels);
        array.push_back(std::move(map));
    }
    return array;
}

void OutlineJsonPrinter::print(std::ostream& out, const OutlineList& items, OriginKeys origins,
                               const PageLabels* labels, int level) {
    if (items.empty()) {
        out << "[]";
        return;
    }
    const std::string inner = indent(level + 1);
    out << "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The map without its children as dump(2) writes it at the top, moved in to its level,
        // its closing brace taken off: "children" comes last.
        const std::string fields = fieldsOf(*items[i], origins, labels).dump(2);
        out << inner;
        // The dump ends in a line break and the brace, so the last break is where copying stops.
        // This relies on the map having at least one field: an empty one dumps as "{}" without a
        // break.
        const std::size_t end = fields.rfind('\n');
        for (std::size_t at = 0; at < end;) {
            // Line breaks inside strings are escaped in JSON, so each one found here is layout and
            // can take the extra indent.
            const std::size_t line = fields.find('\n', at);
            out.write(fields.data() + at, std::streamsize(line - at));
            at = line + 1;
            if (at < end) {
                out << '\n' << inner;
            }
        }
        out << ",\n" << inner << "  \"children\": ";
        // The item stands one level below its array and its keys one below that: at level 0 the
        // brace has 2 spaces, "children" has 4, and so does the bracket closing the child list.
        print(out, items[i]->children, origins, labels, level + 2);
        out << '\n' << inner << '}' << (i + 1 < items.size() ? ",\n" : "\n");
    }
    out << indent(level) << ']';
}

} // namespace quirewell
