/*
 * Turns indented text into outline trees and back, and matches an edited tree to the one it came
 * from. Parsing takes a line apart from the outside in: indentation, then the page marker, then
 * the quotes. Printing puts the same parts together again, so a quoted title may itself end in
 * something like " @5". Both directions share the marker test, so a change to the marker or to the
 * quoting has to be made for both. The matching step builds on the parser and walks both trees in
 * display order to hand out origins.
 */
#include "outline_text.h"

#include <QString>

#include <cctype>
#include <map>
#include <stdexcept>
#include <vector>

namespace quirewell::testing {

namespace {

// Only the last " @" counts, and digits with an optional minus must follow it up to the end: "
// @-3" is a marker, " @" and " @-" are not. In "a @1 @2" the marker is " @2".
bool endsWithPageMarker(std::string_view text) {
    const auto at = text.rfind(" @");
    if (at == std::string_view::npos || at + 2 == text.size()) {
        return false;
    }
    std::size_t i = at + 2;
    if (text[i] == '-') {
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

// Quotes further inside a title need no quoting, because the parser unquotes only a line that
// starts with one as well.
bool needsQuotes(const QString& title) {
    if (title.isEmpty() || title.startsWith(u'"') || title.contains(u'\n') ||
        title.contains(u'\t')) {
        return true;
    }
    if (OutlineItem::trimTitle(title) != title) {
        return true;
    }
    return endsWithPageMarker(title.toStdString());
}

std::string quote(const QString& title) {
    std::string out = "\"";
    for (const char c : title.toStdString()) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : std::string(1, c);
    }
    return out + '"';
}

QString unquote(std::string_view text) {
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        // A backslash right before the closing quote has nothing to escape and is kept as it is.
        if (text[i] == '\\' && i + 2 < text.size()) {
            ++i;
            out += text[i] == 'n' ? '\n' : text[i] == 't' ? '\t' : text[i];
        } else {
            out += text[i];
        }
    }
    return QString::fromStdString(out);
}

void printInto(std::string& out, const OutlineItemPtr& item, int level) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
    out += outlineLine(*item) + '\n';
    for (const auto& child : item->children) {
        printInto(out, child, level + 1);
    }
}

} // namespace

OutlineList parseOutline(std::string_view text) {
    OutlineList top;
    // lists[n] takes the items of level n. The pointers into items stay good while the tree grows,
    // since items are held through pointers and do not move.
    std::vector<OutlineList*> lists{&top};
    std::size_t base = std::string_view::npos;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        const auto indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos) {
            continue;
        }
        // The first line with text sets level zero, so a block that is indented as a whole reads
        // like one that is not.
        if (base == std::string_view::npos) {
            base = indent;
        }
        // Comparing with the base first keeps the unsigned subtraction from wrapping.
        if (indent < base || (indent - base) % 2 != 0) {
            throw std::invalid_argument("bad indentation: " + std::string(line));
        }
        const std::size_t level = (indent - base) / 2;
        // A line may be at most one level deeper than the item before it.
        if (level >= lists.size()) {
            throw std::invalid_argument("nested too far: " + std::string(line));
        }
        line = line.substr(indent);
        while (!line.empty() && line.back() == ' ') {
            line.remove_suffix(1);
        }
        std::optional<int> page;
        // The marker goes before the quotes are looked at, as it stands outside them. A page
        // number too large for int makes stoi throw.
        if (endsWithPageMarker(line)) {
            const auto at = line.rfind(" @");
            page = std::stoi(std::string(line.substr(at + 2)));
            line = line.substr(0, at);
        }
        const bool quoted = line.size() >= 2 && line.front() == '"' && line.back() == '"';
        auto item = OutlineItem::create(
            quoted ? unquote(line) : QString::fromUtf8(line.data(), qsizetype(line.size())), page);
        // Forgets the lists below this level, then opens the new item's own. After A at level 0
        // and B at level 1 there are three lists; a second item at level 0 keeps one and adds its
        // children's, leaving two.
        lists.resize(level + 1);
        lists[level]->push_back(item);
        lists.push_back(&item->children);
    }
    return top;
}

std::string outlineLine(const OutlineItem& item) {
    std::string line = needsQuotes(item.title) ? quote(item.title) : item.title.toStdString();
    if (item.page) {
        line += " @" + std::to_string(*item.page);
    }
    return line;
}

std::string printOutline(const OutlineList& items) {
    std::string out;
    for (const auto& item : items) {
        printInto(out, item, 0);
    }
    return out;
}

std::string printOutline(const OutlineItemPtr& item) {
    return printOutline(OutlineList{item});
}

std::string canonicalOutline(std::string_view text) {
    return printOutline(parseOutline(text));
}

OutlineItemPtr findItem(const OutlineList& items, const QString& title) {
    for (const auto& item : items) {
        if (item->title == title) {
            return item;
        }
        // Children are searched before the next sibling, which gives display order.
        if (auto found = findItem(item->children, title)) {
            return found;
        }
    }
    return nullptr;
}

OutlineList parseEditedOutline(const OutlineList& baseline, std::string_view text) {
    // Equal keys of a multimap keep the order they were inserted in, so collecting in display
    // order is what makes the first of equal titles come out first.
    std::multimap<QString, int> origins;
    const auto collect = [&](const auto& self, const OutlineList& list) -> void {
        for (const auto& item : list) {
            if (item->origin) {
                origins.emplace(item->title, *item->origin);
            }
            self(self, item->children);
        }
    };
    collect(collect, baseline);
    OutlineList edited = parseOutline(text);
    const auto resolve = [&](const auto& self, const OutlineList& list) -> void {
        for (const auto& item : list) {
            QString from = item->title;
            // Splits at the last arrow: "A<-B<-C" becomes the title "A<-B", taken from "C". If no
            // origin is left under that title, the item keeps its shortened title and has no
            // origin.
            if (const auto arrow = item->title.lastIndexOf(QStringLiteral("<-")); arrow >= 0) {
                from = item->title.mid(arrow + 2);
                item->title.truncate(arrow);
            }
            // The first of equal titles in display order goes first.
            if (const auto found = origins.lower_bound(from);
                found != origins.end() && found->first == from) {
                item->origin = found->second;
                // Each origin is given out once. With two baseline items "A", a third "A" in the
                // edited text counts as new, and an earlier plain "A" takes its origin ahead of a
                // later "B<-A".
                origins.erase(found);
            }
            self(self, item->children);
        }
    };
    resolve(resolve, edited);
    return edited;
}

} // namespace quirewell::testing
