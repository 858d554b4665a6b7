#include "model/contents_parser.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace quirewell {

namespace {

struct Line {
    int number = 0;
    int indent = 0; // in spaces, a tab as four
    QString text;   // without the indentation
};

bool isPart(const QString& title) {
    static const QRegularExpression part(QStringLiteral(R"(^(?:part|book)\s+\S+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return part.match(title).hasMatch();
}

// The title and the page of a line, when it ends with one.
struct Split {
    QString title;
    QString page;
};

Split splitPage(const QString& text) {
    // A leader, a tab or a run of spaces before the page, or one space before a number.
    static const QRegularExpression led(QStringLiteral(
        R"(^(.*?\S)(?:\s*(?:[.·•…_]\s*){2,}|\t+|\s{2,})\s*([0-9]+|[ivxlcdmIVXLCDM]+)\s*$)"));
    static const QRegularExpression spaced(QStringLiteral(R"(^(.*?\S)\s([0-9]+|[ivxlcdm]+)\s*$)"));
    static const QRegularExpression keyword(
        QStringLiteral(R"((?:^|\s)(?:chapter|part|appendix|section|book|volume)$)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression* pattern : {&led, &spaced}) {
        const QRegularExpressionMatch match = pattern->match(text);
        if (!match.hasMatch()) {
            continue;
        }
        const QString title = match.captured(1).trimmed();
        // "Chapter 3" is a title, not "Chapter" on page 3.
        if (pattern == &spaced && keyword.match(title).hasMatch()) {
            return {text.trimmed(), {}};
        }
        return {title, match.captured(2)};
    }
    return {text.trimmed(), {}};
}

// The depth the numbering at the title's start gives, or none for a title without one.
std::optional<int> numberingDepth(const QString& title, bool parts) {
    static const QRegularExpression dotted(
        QStringLiteral(R"(^(?:[0-9]+|[A-Z])((?:\.[0-9]+)*)\.?(?:\s|$))"));
    static const QRegularExpression roman(QStringLiteral(R"(^[IVXLCDM]+[.:)]?\s)"));
    static const QRegularExpression chapter(QStringLiteral(R"(^(?:chapter|appendix)\s+\S+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (isPart(title)) {
        return 0;
    }
    const int base = parts ? 1 : 0;
    if (chapter.match(title).hasMatch() || roman.match(title).hasMatch()) {
        return base;
    }
    if (const QRegularExpressionMatch match = dotted.match(title); match.hasMatch()) {
        return base + int(match.captured(1).count(u'.'));
    }
    return std::nullopt;
}

bool isHeader(const QString& text) {
    static const QRegularExpression header(
        QStringLiteral(R"(^(?:(?:table of )?contents(?:\s*\(?continued\)?)?|[0-9]+|[ivxlcdm]+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    return header.match(text.trimmed()).hasMatch();
}

} // namespace

ContentsParser::Result ContentsParser::parse(const QString& text, const Options& options) {
    Result result;
    std::vector<Line> lines;
    const QStringList raw = text.split(u'\n');
    for (qsizetype n = 0; n < raw.size(); ++n) {
        QString line = raw[n];
        line.remove(u'\r');
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (isHeader(line)) {
            result.skipped.push_back(int(n) + 1);
            continue;
        }
        int indent = 0;
        qsizetype at = 0;
        while (at < line.size() && (line[at] == u' ' || line[at] == u'\t')) {
            indent += line[at] == u'\t' ? 4 : 1;
            ++at;
        }
        lines.push_back({int(n) + 1, indent, line.mid(at)});
    }

    // Entries, with wrapped titles joined: a line without a page, followed by a line that
    // continues it (it starts in lower case, or the first ends with a hyphen or a comma).
    std::vector<std::pair<Line, Split>> split;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Split s = splitPage(lines[i].text);
        if (s.page.isEmpty() && i + 1 < lines.size()) {
            const QString next = lines[i + 1].text.trimmed();
            const bool continues = (!next.isEmpty() && next[0].isLower()) ||
                                   s.title.endsWith(u'-') || s.title.endsWith(u',');
            if (continues) {
                const Split rest = splitPage(lines[i + 1].text);
                s.title =
                    s.title.endsWith(u'-') ? s.title + rest.title : s.title + u' ' + rest.title;
                s.page = rest.page;
                split.emplace_back(lines[i], s);
                ++i;
                continue;
            }
        }
        split.emplace_back(lines[i], s);
    }

    // Levels: the indentation's when there is any, else the numbering's.
    std::set<int> indents;
    for (const auto& [line, s] : split) {
        indents.insert(line.indent);
    }
    const bool byIndent = indents.size() > 1;
    const bool parts = std::any_of(split.begin(), split.end(),
                                   [](const auto& entry) { return isPart(entry.second.title); });
    const std::vector<int> widths(indents.begin(), indents.end());
    int previous = -1;
    std::vector<std::size_t> tooDeep; // entries read at the deepest level
    for (const auto& [line, s] : split) {
        Entry entry;
        entry.line = line.number;
        entry.title = s.title;
        entry.printed = s.page;
        if (byIndent) {
            entry.level =
                int(std::lower_bound(widths.begin(), widths.end(), line.indent) - widths.begin());
        } else {
            entry.level = numberingDepth(s.title, parts).value_or(0);
        }
        // A level deeper than one under the entry before has nothing to hang from, and no file
        // gives an outline deeper than any walk over it can take.
        entry.level = std::min(entry.level, previous + 1);
        if (entry.level >= kMaxOutlineDepth) {
            entry.level = kMaxOutlineDepth - 1;
            tooDeep.push_back(result.entries.size());
        }
        previous = entry.level;
        result.entries.push_back(std::move(entry));
    }

    // Pages: printed ones through the labels, else the offset; an entry without one takes
    // the next entry's. One line a problem, said in the order of the lines.
    std::vector<QString> problems(result.entries.size());
    const auto say = [&](std::size_t i, const QString& problem) {
        problems[i] =
            problems[i].isEmpty() ? problem : problems[i] + QStringLiteral("; ") + problem;
    };
    for (const std::size_t i : tooDeep) {
        say(i, QStringLiteral("nested deeper than %1 levels; read at the deepest")
                   .arg(kMaxOutlineDepth));
    }
    for (std::size_t i = 0; i < result.entries.size(); ++i) {
        Entry& entry = result.entries[i];
        if (entry.printed.isEmpty()) {
            continue;
        }
        if (options.labels != nullptr && !options.labels->empty()) {
            entry.page = options.labels->pageOf(entry.printed, std::max(1, options.pageCount));
            if (!entry.page) {
                say(i, QStringLiteral("no page is printed %1").arg(entry.printed));
            }
            continue;
        }
        bool number = false;
        const int printed = entry.printed.toInt(&number);
        entry.page = number ? printed + options.offset
                            : PageLabels::numberOf(PageLabelRange::Style::lowerRoman, entry.printed)
                                  .value_or(0);
        if (options.pageCount > 0 && (*entry.page < 1 || *entry.page > options.pageCount)) {
            say(i, QStringLiteral("page %1 is outside the document").arg(*entry.page));
        }
    }
    std::optional<int> next;
    for (std::size_t i = result.entries.size(); i-- > 0;) {
        Entry& entry = result.entries[i];
        if (!entry.page && entry.printed.isEmpty()) {
            entry.page = next;
            say(i, QStringLiteral("no page; it takes the next entry's"));
        }
        if (entry.page) {
            next = entry.page;
        }
    }
    for (std::size_t i = 0; i < problems.size(); ++i) {
        if (!problems[i].isEmpty()) {
            result.problems << QStringLiteral("Line %1: ").arg(result.entries[i].line) +
                                   problems[i];
            result.problemLines.push_back(result.entries[i].line);
        }
    }
    return result;
}

bool ContentsParser::isTextForm(const QString& text) {
    static const QRegularExpression line(
        QStringLiteral(R"(^\t*[^\t]+(?:\t[0-9]+(?: \[[^\]]*\])?)?\r?$)"));
    bool any = false;
    bool paged = false;
    for (const QString& l : text.split(u'\n')) {
        if (l.trimmed().isEmpty()) {
            continue;
        }
        if (!line.match(l).hasMatch()) {
            return false;
        }
        any = true;
        paged = paged || l.contains(u'\t');
    }
    return any && paged;
}

OutlineList ContentsParser::Result::items() const {
    OutlineList top;
    std::vector<OutlineList*> levels{&top};
    for (const Entry& entry : entries) {
        levels.resize(std::size_t(std::min<int>(entry.level, int(levels.size()) - 1)) + 1);
        OutlineList& list = *levels.back();
        list.push_back(OutlineItem::create(entry.title, entry.page));
        levels.push_back(&list.back()->children);
    }
    return top;
}

} // namespace quirewell
