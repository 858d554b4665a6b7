/*
 * Writes an outline as indented lines of text and builds an outline from such lines. Writing walks
 * the tree depth first, one tab per level. Reading takes two passes: the first looks at the
 * indentation of all lines to decide whether levels are counted in tabs or in groups of spaces,
 * the second creates the items. The second pass keeps a stack of open lists, one per level, so a
 * line's depth alone tells where its item goes. A line that doesn't fit is placed as near as
 * possible and reported.
 */
#include "model/outline_text_form.h"

#include "model/page_number.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace quirewell {

namespace {

// Replaces character for character, so a "\r\n" in a title becomes two spaces.
QString oneLine(QString title) {
    for (QChar& c : title) {
        if (c == u'\t' || c == u'\n' || c == u'\r') {
            c = u' ';
        }
    }
    return title;
}

void writeItems(const OutlineList& items, int depth, const PageLabels* labels, QString& out) {
    for (const OutlineItemPtr& item : items) {
        // An empty title would make the page's tab read as one more level.
        const QString title = item->title.isEmpty() ? QStringLiteral(" ") : oneLine(item->title);
        out += QString(depth, u'\t') + title;
        if (item->page) {
            out += u'\t' + QString::number(*item->page);
            if (const QString printed = PageLabels::shownBeside(labels, *item->page);
                !printed.isEmpty()) {
                out += QStringLiteral(" [") + printed + u']';
            }
        }
        out += u'\n';
        writeItems(item->children, depth + 1, labels, out);
    }
}

} // namespace

QString OutlineTextForm::write(const OutlineList& items, const PageLabels* labels) {
    QString out;
    writeItems(items, 0, labels, out);
    return out;
}

OutlineTextForm::Read OutlineTextForm::read(const QString& text) {
    static const QRegularExpression pagePart(
        QStringLiteral("^\\s*([0-9]+)\\s*(\\[[^\\]]*\\])?\\s*$"));
    Read read;
    // The list each level's items go into: the outline, then the last item's children, ...
    std::vector<OutlineList*> levels{&read.items};
    const QStringList lines = text.split(u'\n');
    // Levels in spaces, where an editor turned the tabs into them: no line starts with a tab,
    // and every line's leading spaces are a whole number of the least.
    int spaceUnit = 0;
    bool tabs = false;
    bool even = true;
    std::vector<int> leading;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        tabs = tabs || line.startsWith(u'\t');
        int spaces = 0;
        while (spaces < line.size() && line[spaces] == u' ') {
            ++spaces;
        }
        leading.push_back(spaces);
        if (spaces > 0) {
            // The smallest indentation is taken as one level: leading spaces of 0, 4 and 8 give a
            // unit of 4. With 0, 4 and 6 the unit is 4 as well, but 6 is no multiple of it, so
            // spaces don't count as levels.
            spaceUnit = spaceUnit == 0 ? spaces : std::min(spaceUnit, spaces);
        }
    }
    for (const int spaces : leading) {
        even = even && (spaceUnit == 0 || spaces % spaceUnit == 0);
    }
    // A unit of 1 is refused because an empty title is written as one space, so " \t17" is an item
    // at the top and not a nested one. An indented first line would have no parent. With the unit
    // at 0, only tabs count and leading spaces stay in the title.
    if (tabs || !even || spaceUnit < 2 || (!leading.empty() && leading.front() != 0)) {
        spaceUnit = 0;
    }
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const auto say = [&](const QString& problem) {
            read.problems << QStringLiteral("Line %1: ").arg(n + 1) + problem;
            read.problemLines.push_back(int(n) + 1);
        };
        int depth = 0;
        qsizetype at = 0;
        if (spaceUnit > 0) {
            while (at < line.size() && line[at] == u' ') {
                ++at;
            }
            depth = int(at) / spaceUnit;
        } else {
            while (depth < line.size() && line[depth] == u'\t') {
                ++depth;
            }
            at = depth;
        }
        QString rest = line.mid(at);
        std::optional<int> page;
        // The last tab separates title from page. If what follows is no page number, it is
        // reported and dropped, and the item is kept without a page.
        if (const qsizetype tab = rest.lastIndexOf(u'\t'); tab >= 0) {
            const QRegularExpressionMatch match = pagePart.match(rest.mid(tab + 1));
            if (match.hasMatch()) {
                page = PageNumber::parse(match.captured(1));
            } else {
                say(QStringLiteral("\"%1\" is no page number").arg(rest.mid(tab + 1)));
            }
            rest.truncate(tab);
        }
        // After an item at depth d the stack holds d + 2 lists, so the next line may go one level
        // deeper at most. Following a top item the size is 2, and a line with three tabs is read
        // at depth 1; the first line can only be at depth 0.
        if (depth >= int(levels.size())) {
            say(QStringLiteral("nested deeper than the line before allows; read one level "
                               "under it"));
            depth = int(levels.size()) - 1;
        }
        // Deeper outlines are not read from any file: every walk over them must stay safe.
        if (depth >= kMaxOutlineDepth) {
            say(QStringLiteral("nested deeper than %1 levels; read at the deepest")
                    .arg(kMaxOutlineDepth));
            depth = kMaxOutlineDepth - 1;
        }
        // Closes the levels below this one. The checks above keep the depth under the stack's
        // size, so this never grows the stack with null pointers.
        levels.resize(std::size_t(depth) + 1);
        OutlineList& list = *levels.back();
        // One space is how an empty title is written.
        list.push_back(OutlineItem::create(rest == QStringLiteral(" ") ? QString() : rest, page));
        // Opens the new item's children for a deeper line. They belong to the item behind its
        // pointer, so the address holds when the list around it grows.
        levels.push_back(&list.back()->children);
    }
    return read;
}

} // namespace quirewell
