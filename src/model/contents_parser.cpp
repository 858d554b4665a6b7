#include "model/contents_parser.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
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

Split splitPage(const QString& text, bool oneSpace = true) {
    // A leader, a tab or a run of spaces before the page, or one space before a number.
    static const QRegularExpression led(QStringLiteral(
        R"(^(.*?\S)(?:\s*(?:[.·•…_]\s*){2,}|\t+|\s{2,})\s*([0-9]+|[ivxlcdmIVXLCDM]+)\s*$)"));
    static const QRegularExpression spaced(QStringLiteral(R"(^(.*?\S)\s([0-9]+|[ivxlcdm]+)\s*$)"));
    static const QRegularExpression keyword(
        QStringLiteral(R"((?:^|\s)(?:chapter|part|appendix|section|book|volume)$)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QRegularExpression* pattern : {&led, &spaced}) {
        if (pattern == &spaced && !oneSpace) {
            break;
        }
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

} // namespace

QString ContentsParser::numberingOf(const QString& title) {
    static const QRegularExpression dotted(
        QStringLiteral(R"(^(?:[0-9]+|[A-Z](?=\.[0-9]))((?:\.[0-9]+)*)\.?(?:\s|$))"));
    static const QRegularExpression chapter(
        QStringLiteral(R"(^(?:chapter|appendix)\s+\S+|^[IVXLCDM]+[.:)]\s)"),
        QRegularExpression::CaseInsensitiveOption);
    if (isPart(title)) {
        return QStringLiteral("part");
    }
    if (chapter.match(title).hasMatch()) {
        return QStringLiteral("0");
    }
    if (const QRegularExpressionMatch match = dotted.match(title); match.hasMatch()) {
        return QString::number(match.captured(1).count(u'.'));
    }
    return {};
}

namespace {

// The lines that are parts: "Part II", or numbered I, II, III, ... with no other numbering.
template <typename Split> std::vector<bool> partsOf(const std::vector<Split>& split) {
    static const QRegularExpression roman(QStringLiteral(R"(^([IVXLC]+)\s+\S)"));
    std::vector<bool> parts(split.size(), false);
    std::vector<std::size_t> numbered;
    for (std::size_t i = 0; i < split.size(); ++i) {
        const QString& title = split[i].second.title;
        parts[i] = isPart(title);
        const QRegularExpressionMatch match = roman.match(title);
        if (match.hasMatch() &&
            PageLabels::numberOf(PageLabelRange::Style::upperRoman, match.captured(1)) ==
                int(numbered.size()) + 1) {
            numbered.push_back(i);
        }
    }
    if (numbered.size() >= 2) {
        for (const std::size_t i : numbered) {
            parts[i] = true;
        }
    }
    return parts;
}

// Levels of indented lines: the unit is the step most lines go deeper by, and indents less
// than half a unit apart are one level, so that a stray space nests nothing.
std::vector<int> indentLevels(const std::vector<int>& indents) {
    std::map<int, int> rises;
    for (std::size_t i = 0; i + 1 < indents.size(); ++i) {
        if (indents[i + 1] > indents[i]) {
            ++rises[indents[i + 1] - indents[i]];
        }
    }
    int unit = 1;
    int most = 0;
    for (const auto& [rise, count] : rises) {
        // Of steps as common, the larger: a stray space is the smaller.
        if (count >= most) {
            most = count;
            unit = rise;
        }
    }
    std::set<int> distinct(indents.begin(), indents.end());
    std::vector<int> starts; // each level's least indent
    for (const int indent : distinct) {
        if (starts.empty() || 2 * (indent - starts.back()) >= unit) {
            starts.push_back(indent);
        }
    }
    std::vector<int> levels;
    for (const int indent : indents) {
        levels.push_back(
            int(std::upper_bound(starts.begin(), starts.end(), indent) - starts.begin()) - 1);
    }
    return levels;
}

bool isHeader(const QString& text) {
    static const QRegularExpression header(
        QStringLiteral(
            R"(^(?:(?:(?:table of |short |brief )?contents|table des mati[eè]res|sommaire|)"
            R"(inhalt|inhaltsverzeichnis|[íi]ndice|sum[áa]rio|contenido|indholdsfortegnelse|)"
            R"(spis treści|目次|目\s*录|目\s*錄|차례|목차)(?:\s*\(?continued\)?)?|[0-9]+|)"
            R"([ivxlcdm]+)$)"),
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

    // A page after one space ("Porting to Python 3") only where no line sets its page apart
    // more: where most do, a number after one space belongs to the title.
    static const QRegularExpression setApart(QStringLiteral(
        R"(\S(?:\s*(?:[.·•…_]\s*){2,}|\t+|\s{2,})\s*(?:[0-9]+|[ivxlcdmIVXLCDM]+)\s*$)"));
    int apart = 0;
    for (const Line& line : lines) {
        apart += setApart.match(line.text).hasMatch() ? 1 : 0;
    }
    const bool oneSpace = 2 * apart < int(lines.size());

    // Entries, with wrapped titles joined: a line without a page, followed by a line that
    // continues it (it starts in lower case, or the first ends with a hyphen or a comma).
    std::vector<std::pair<Line, Split>> split;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Split s = splitPage(lines[i].text, oneSpace);
        if (s.page.isEmpty() && i + 1 < lines.size()) {
            const QString next = lines[i + 1].text.trimmed();
            const bool continues = (!next.isEmpty() && next[0].isLower()) ||
                                   s.title.endsWith(u'-') || s.title.endsWith(u',');
            if (continues) {
                const Split rest = splitPage(lines[i + 1].text, oneSpace);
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

    // Levels: the indentation's when there is any, with the numbering deciding where the two
    // disagree (each kind of numbering at the level most of its entries are indented to); else
    // the numbering's.
    std::vector<int> indents;
    for (const auto& [line, s] : split) {
        indents.push_back(line.indent);
    }
    const bool byIndent = std::set<int>(indents.begin(), indents.end()).size() > 1;
    const bool parts = std::any_of(split.begin(), split.end(),
                                   [](const auto& entry) { return isPart(entry.second.title); });
    std::vector<int> levels = indentLevels(indents);
    if (byIndent) {
        std::map<QString, std::map<int, int>> levelsOfKey;
        std::vector<QString> keys;
        for (std::size_t i = 0; i < split.size(); ++i) {
            keys.push_back(numberingOf(split[i].second.title));
            if (!keys.back().isEmpty()) {
                ++levelsOfKey[keys.back()][levels[i]];
            }
        }
        // Each numbering at the level most of its entries stand at, and a deeper numbering
        // deeper than the one above it even where all stand at one edge.
        std::map<QString, int> levelOfKey;
        for (const auto& [key, counts] : levelsOfKey) {
            levelOfKey[key] =
                std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                })->first;
        }
        for (int depth = 1; levelOfKey.count(QString::number(depth)) != 0; ++depth) {
            if (const auto above = levelOfKey.find(QString::number(depth - 1));
                above != levelOfKey.end()) {
                int& level = levelOfKey[QString::number(depth)];
                level = std::max(level, above->second + 1);
            }
        }
        for (std::size_t i = 0; i < split.size(); ++i) {
            if (keys[i].isEmpty()) {
                continue;
            }
            levels[i] = levelOfKey[keys[i]];
        }
    }
    if (!byIndent) {
        // From the shallowest numbering given: "2.3" and "2.4" alone are siblings.
        int least = std::numeric_limits<int>::max();
        std::vector<std::optional<int>> depths;
        for (std::size_t i = 0; i < split.size(); ++i) {
            depths.push_back(numberingDepth(split[i].second.title, parts));
            least = std::min(least, depths.back().value_or(0));
        }
        for (std::size_t i = 0; i < split.size(); ++i) {
            levels[i] = depths[i] ? *depths[i] - least : 0;
        }
    }
    // Parts set at the level of their chapters ("I Gnuplot" above "Introduction") hold the
    // entries after them.
    const std::vector<bool> partLines = partsOf(split);
    const auto firstPart = std::find(partLines.begin(), partLines.end(), true);
    if (firstPart != partLines.end()) {
        const int partLevel = levels[std::size_t(firstPart - partLines.begin())];
        bool level = false;
        for (std::size_t i = std::size_t(firstPart - partLines.begin()); i < split.size(); ++i) {
            level = level || (!partLines[i] && levels[i] <= partLevel);
        }
        for (std::size_t i = std::size_t(firstPart - partLines.begin()); level && i < split.size();
             ++i) {
            levels[i] += partLines[i] ? 0 : 1;
        }
    }
    // The levels of the entries the next may hang under: a level deeper than one under the entry
    // before hangs one under it, and so do its siblings.
    std::vector<int> open;
    std::vector<std::size_t> tooDeep; // entries read at the deepest level
    for (std::size_t i = 0; i < split.size(); ++i) {
        const auto& [line, s] = split[i];
        Entry entry;
        entry.line = line.number;
        entry.title = s.title;
        entry.printed = s.page;
        entry.level = levels[i];
        while (!open.empty() && open.back() >= levels[i]) {
            open.pop_back();
        }
        entry.level = int(open.size());
        open.push_back(levels[i]);
        // No file gives an outline deeper than any walk over it can take.
        if (entry.level >= kMaxOutlineDepth) {
            entry.level = kMaxOutlineDepth - 1;
            tooDeep.push_back(result.entries.size());
        }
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
    // Entries run in page order: of the pages that print one number, the first at or after the
    // entry before; where that leaves a choice, the one the title stands on; else all are said.
    std::optional<int> previousPage;
    for (std::size_t i = 0; i < result.entries.size(); ++i) {
        Entry& entry = result.entries[i];
        if (entry.printed.isEmpty()) {
            continue;
        }
        if (options.labels != nullptr && !options.labels->empty()) {
            std::vector<int> pages =
                options.labels->pagesOf(entry.printed, std::max(1, options.pageCount));
            if (pages.empty()) {
                say(i, QStringLiteral("no page is printed %1").arg(entry.printed));
                continue;
            }
            const auto after = previousPage
                                   ? std::lower_bound(pages.begin(), pages.end(), *previousPage)
                                   : pages.end();
            if (pages.size() == 1 || after != pages.end()) {
                entry.page = pages.size() == 1 ? pages.front() : *after;
            } else {
                std::vector<int> standing;
                if (options.titleOn) {
                    std::copy_if(pages.begin(), pages.end(), std::back_inserter(standing),
                                 [&](int page) { return options.titleOn(entry.title, page); });
                }
                if (standing.size() == 1) {
                    entry.page = standing.front();
                } else {
                    entry.couldBe = standing.empty() ? pages : standing;
                    entry.page = entry.couldBe.front();
                    QStringList listed;
                    for (const int page : entry.couldBe) {
                        listed << QString::number(page);
                    }
                    say(i,
                        QStringLiteral("printed page %1 could be PDF page %2; read as %3")
                            .arg(entry.printed,
                                 listed.size() > 1
                                     ? listed.mid(0, listed.size() - 1).join(QStringLiteral(", ")) +
                                           QStringLiteral(" or ") + listed.back()
                                     : listed.front())
                            .arg(*entry.page));
                }
            }
            previousPage = entry.page;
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

bool ContentsParser::isContentsHeading(const QString& line) {
    const QString text = line.trimmed();
    static const QRegularExpression number(QStringLiteral(R"(^(?:[0-9]+|[ivxlcdm]+)$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !text.isEmpty() && isHeader(text) && !number.match(text).hasMatch();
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
