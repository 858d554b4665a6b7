#include "model/contents_layout.h"

#include "model/contents_parser.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace quirewell {

namespace {

constexpr double kMargin = 0.15;   // of the page's height: where running heads stand
constexpr double kSamePlace = 6.0; // points between one running head and the next page's
constexpr double kSameEdge = 3.0;  // points between left edges read as one level

bool isLeader(const QString& word) {
    static const QRegularExpression leader(QStringLiteral(R"(^[.·•…_\s]+$)"));
    return leader.match(word).hasMatch();
}

// One line's words, with a leader run glued to its page ("Intro.....12") taken apart.
struct Token {
    QString text;
    QRectF box;
};

// The parts a word is read as, each with its share of the word's box by its length.
void splitWord(const TextWord& word, const QStringList& parts, std::vector<Token>& tokens) {
    const double perChar = word.box.width() / double(std::max<qsizetype>(1, word.text.size()));
    double x = word.box.left();
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            const double w = perChar * double(part.size());
            tokens.push_back({part, QRectF(x, word.box.top(), w, word.box.height())});
            x += w;
        }
    }
}

std::vector<Token> tokensOf(const TextLine& line) {
    static const QRegularExpression glued(
        QStringLiteral(R"(^(.*?)([.·•…_]{2,})([0-9]{1,5}|[ivxlcdm]+|[IVXLCDM]+)$)"));
    // Numbering glued to its title ("4.10設問", "4.10Questions", where the number is set wide)
    // is set apart.
    static const QRegularExpression numbered(QStringLiteral(R"(^([0-9]+(?:\.[0-9]+)+)(\p{L}.*)$)"));
    std::vector<Token> tokens;
    for (const TextWord& word : line.words) {
        QRegularExpressionMatch match = numbered.match(word.text);
        if (!match.hasMatch()) {
            match = glued.match(word.text);
        }
        if (match.hasMatch()) {
            splitWord(word, match.capturedTexts().mid(1), tokens);
        } else {
            tokens.push_back({word.text, word.box});
        }
    }
    return tokens;
}

QString joined(const std::vector<Token>& tokens, std::size_t from, std::size_t to) {
    QString text;
    for (std::size_t i = from; i < to; ++i) {
        if (isLeader(tokens[i].text)) {
            continue;
        }
        if (!text.isEmpty()) {
            text += u' ';
        }
        text += tokens[i].text;
    }
    return text.simplified();
}

// A line's place-independent words, for telling a running head: numbers left out, so that
// "Contents 3" and "4 Contents" are one head.
QString headKey(const TextLine& line) {
    QStringList words;
    for (const TextWord& word : line.words) {
        if (!ContentsLayout::isPageNumber(word.text) && !isLeader(word.text)) {
            words << word.text.toCaseFolded();
        }
    }
    words.sort();
    return words.join(u' ');
}

bool inMargin(const TextLine& line, const PageText& page) {
    return page.height > 0 && (line.box.top() < kMargin * page.height ||
                               line.box.bottom() > (1 - kMargin) * page.height);
}

struct Parsed {
    int page = 0; // index into the pages
    int column = 0;
    double left = 0;
    double top = 0;
    QString title;
    QString number;         // the page, empty when the line has none
    double secondWord = -1; // where the title's second word starts, for a hanging indent
};

// The right edge most page numbers of a column share, or a negative number when too few do.
double numberEdge(const std::vector<double>& edges) {
    std::map<int, int> votes;
    for (const double edge : edges) {
        ++votes[int(std::lround(edge / 2))];
    }
    int best = 0;
    int bin = 0;
    for (const auto& [b, n] : votes) {
        if (n > best) {
            best = n;
            bin = b;
        }
    }
    // Neighbouring bins are one edge.
    const int around = best + (votes.count(bin - 1) ? votes[bin - 1] : 0) +
                       (votes.count(bin + 1) ? votes[bin + 1] : 0);
    return around >= 3 ? bin * 2.0 : -1;
}

} // namespace

bool ContentsLayout::isPageNumber(const QString& word) {
    static const QRegularExpression number(
        QStringLiteral(R"(^(?:[0-9]{1,5}|[ivxlcdm]{1,7}|[IVXLCDM]{1,7})$)"));
    return number.match(word).hasMatch();
}

ContentsLayout::Read ContentsLayout::read(const std::vector<PageText>& pages) {
    Read read;
    // Each line once: its tokens, and for one in the margin its place-independent words.
    struct Line {
        int page;
        const TextLine* line;
        std::vector<Token> tokens;
        bool margin;
        QString key;
        bool head = false;
    };
    std::vector<Line> all;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const TextLine& line : pages[p].lines) {
            const bool margin = inMargin(line, pages[p]);
            all.push_back(
                {int(p), &line, tokensOf(line), margin, margin ? headKey(line) : QString()});
        }
    }
    // Running heads: a line in the top or bottom margin whose words stand at the same place on
    // another page; with one page, only a bare page number there.
    for (Line& l : all) {
        l.head =
            l.margin && (l.key.isEmpty() || std::any_of(all.begin(), all.end(), [&](const Line& o) {
                             return o.margin && o.page != l.page && o.key == l.key &&
                                    std::abs(o.line->box.top() - l.line->box.top()) <= kSamePlace;
                         }));
    }
    // A repeated line whose page number falls in order between the entries around it is an
    // entry that happens to stand where another page's does ("Detail of topic 6 ..... 3"), not
    // a head: a running head's number is its own page's, out of the entries' order.
    const auto trailingNumber = [](const Line& l) -> std::optional<int> {
        bool number = false;
        const int value = l.tokens.size() >= 2 ? l.tokens.back().text.toInt(&number) : 0;
        return number ? std::optional<int>(value) : std::nullopt;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::optional<int> own = all[i].head ? trailingNumber(all[i]) : std::nullopt;
        if (!own) {
            continue;
        }
        std::optional<int> before;
        for (std::size_t k = i; k-- > 0 && !before;) {
            before = all[k].head ? std::nullopt : trailingNumber(all[k]);
        }
        std::optional<int> after;
        for (std::size_t k = i + 1; k < all.size() && !after; ++k) {
            after = all[k].head ? std::nullopt : trailingNumber(all[k]);
        }
        if ((before || after) && (!before || *before <= *own) && (!after || *own <= *after)) {
            all[i].head = false;
        }
    }

    // Each line's title and page; the page's right edge found per column first.
    std::vector<const Line*> kept;
    QHash<QString, int> saidHeads;
    for (const Line& l : all) {
        if (!l.head) {
            kept.push_back(&l);
            continue;
        }
        ++read.leftOutCount;
        if (!saidHeads.contains(l.key)) {
            saidHeads.insert(l.key, 1);
            read.leftOut << l.line->text().simplified();
        }
    }
    // By side and column: a book's odd and even pages have margins of their own.
    const auto sideOf = [&](const Line& l) {
        return std::pair{pages[std::size_t(l.page)].page % 2, l.line->column};
    };
    std::map<std::pair<int, int>, std::vector<double>> edges;
    for (const Line* l : kept) {
        if (l->tokens.size() >= 2 && isPageNumber(l->tokens.back().text)) {
            edges[sideOf(*l)].push_back(l->tokens.back().box.right());
        }
    }
    std::map<std::pair<int, int>, double> edgeOf;
    for (const auto& [side, e] : edges) {
        edgeOf[side] = numberEdge(e);
    }
    std::vector<Parsed> lines;
    for (const Line* l : kept) {
        const std::vector<Token>& t = l->tokens;
        Parsed parsed;
        parsed.page = l->page;
        parsed.column = l->line->column;
        parsed.left = t.empty() ? l->line->box.left() : t.front().box.left();
        parsed.top = l->line->box.top();
        std::size_t end = t.size();
        if (t.size() >= 2 && isPageNumber(t.back().text)) {
            const Token& number = t.back();
            const bool led = isLeader(t[t.size() - 2].text);
            const auto known = edgeOf.find(sideOf(*l));
            const double edge = known == edgeOf.end() ? -1 : known->second;
            const double tolerance = std::max(8.0, 2 * number.box.height());
            const double gap = number.box.left() - t[t.size() - 2].box.right();
            // In the right-hand column or after a leader; where no column stands out, set
            // well apart from the title.
            const bool isPage = led || (edge >= 0 ? std::abs(number.box.right() - edge) <= tolerance
                                                  : gap >= 1.5 * number.box.height());
            if (isPage) {
                parsed.number = number.text;
                end = t.size() - 1;
            }
        } else if (t.size() == 1 && isPageNumber(t.back().text)) {
            continue; // a number alone is no entry
        }
        parsed.title = joined(t, 0, end);
        if (parsed.title.isEmpty()) {
            continue;
        }
        if (t.size() >= 2) {
            parsed.secondWord = t[1].box.left();
        }
        lines.push_back(std::move(parsed));
    }

    // What stands before the contents on their first page (a title, authors, an abstract), set
    // apart from the first entry by more space than the entries are, and what follows them on
    // their last page, after the last line with a page, are no entries.
    const auto firstPaged = std::find_if(lines.begin(), lines.end(),
                                         [](const Parsed& l) { return !l.number.isEmpty(); });
    if (firstPaged != lines.end() && firstPaged != lines.begin() &&
        firstPaged->page == lines.front().page) {
        std::vector<double> gaps;
        for (auto at = firstPaged; at + 1 != lines.end() && (at + 1)->page == at->page; ++at) {
            gaps.push_back((at + 1)->top - at->top);
        }
        if (!gaps.empty()) {
            std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2),
                             gaps.end());
            const double usual = gaps[gaps.size() / 2];
            if (firstPaged->top - (firstPaged - 1)->top > 2.5 * usual) {
                lines.erase(lines.begin(), firstPaged);
            }
        }
    }
    const auto lastPaged = std::find_if(lines.rbegin(), lines.rend(),
                                        [](const Parsed& l) { return !l.number.isEmpty(); });
    if (lastPaged != lines.rend() && lastPaged->page == lines.back().page) {
        lines.erase(lastPaged.base(), lines.end());
    }

    // A title wrapped over lines: a line without a page, followed on its page and column by one
    // that hangs under its title's second word, or goes on in lower case, and is not numbered.
    std::vector<Parsed> entries;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Parsed entry = lines[i];
        while (entry.number.isEmpty() && i + 1 < lines.size()) {
            const Parsed& next = lines[i + 1];
            if (next.page != entry.page || next.column != entry.column ||
                !ContentsParser::numberingOf(next.title).isEmpty()) {
                break;
            }
            const bool hangs = entry.secondWord >= 0 && next.left > entry.left + 1 &&
                               std::abs(next.left - entry.secondWord) <= 2;
            const bool goesOn = next.title[0].isLower() && next.left >= entry.left - 1;
            // Under a numbered section, an unnumbered line set deeper that ends in the page.
            const bool ends = ContentsParser::numberingOf(entry.title).toInt() > 0 &&
                              next.left > entry.left + 1 && !next.number.isEmpty();
            if (!hangs && !goesOn && !ends) {
                break;
            }
            entry.title = entry.title.endsWith(u'-') && !next.title[0].isUpper()
                              ? entry.title.chopped(1) + next.title
                              : entry.title + u' ' + next.title;
            entry.number = next.number;
            ++i;
        }
        entries.push_back(std::move(entry));
    }

    // Left edges, measured from the column's own edge on pages of one side (a book's odd and even
    // pages have margins of their own), then grouped into levels.
    std::map<std::pair<int, int>, double> columnLeft; // (side, column) -> edge
    for (const Parsed& e : entries) {
        const std::pair<int, int> key{pages[std::size_t(e.page)].page % 2, e.column};
        const auto at = columnLeft.find(key);
        columnLeft[key] = at == columnLeft.end() ? e.left : std::min(at->second, e.left);
    }
    std::vector<double> lefts;
    for (Parsed& e : entries) {
        e.left -= columnLeft[{pages[std::size_t(e.page)].page % 2, e.column}];
        lefts.push_back(e.left);
    }
    std::sort(lefts.begin(), lefts.end());
    std::vector<double> levels; // each level's first edge
    for (const double left : lefts) {
        if (levels.empty() || left - levels.back() > kSameEdge) {
            levels.push_back(left);
        }
    }
    for (const Parsed& e : entries) {
        read.pagedEntries += e.number.isEmpty() ? 0 : 1;
        const int level =
            int(std::upper_bound(levels.begin(), levels.end(), e.left + 1e-6) - levels.begin()) - 1;
        read.text += QString(std::max(0, level) * 4, u' ') + e.title;
        if (!e.number.isEmpty()) {
            read.text += QStringLiteral(" ........ ") + e.number;
        }
        read.text += u'\n';
    }
    return read;
}

std::optional<std::pair<int, int>> ContentsLayout::findPages(const std::vector<PageText>& pages) {
    // Lines whose page stands after a leader or in the right-hand column, and the numbers
    // rising down the page.
    // `edge`, where the page's own numbers are too few to tell it, is the run's; `last` is the
    // run's last page number, which a page that goes on with the run starts at or after.
    const auto contentsLike = [](const PageText& page, int leastEntries, double& edge, int& last) {
        struct Number {
            double right;
            int value; // 0 for a roman one
            bool led;
            bool apart;  // set apart from the title by more than a space
            bool margin; // where a running head with its page number may stand
        };
        std::vector<Number> numbers;
        int lines = 0;
        for (const TextLine& line : page.lines) {
            ++lines;
            const std::vector<Token> t = tokensOf(line);
            if (t.size() >= 2 && isPageNumber(t.back().text)) {
                const double gap = t.back().box.left() - t[t.size() - 2].box.right();
                numbers.push_back({t.back().box.right(), t.back().text.toInt(),
                                   isLeader(t[t.size() - 2].text), gap >= t.back().box.height(),
                                   inMargin(line, page)});
            }
        }
        // A run's first page is mostly entries; the last may hold the start of what follows.
        if (int(numbers.size()) < leastEntries ||
            (last <= 0 && numbers.size() * 5 < std::size_t(lines) * 2)) {
            return false;
        }
        std::vector<double> edges;
        for (const Number& n : numbers) {
            edges.push_back(n.right);
        }
        if (const double own = numberEdge(edges); own >= 0) {
            edge = own;
        }
        int entries = 0;
        int rising = 0;
        int compared = 0;
        const int runLast = last;
        int first = -1;
        for (const Number& n : numbers) {
            if (!n.led && (edge < 0 || std::abs(n.right - edge) > 10 || !n.apart)) {
                continue;
            }
            ++entries;
            if (n.value > 0) {
                if (last > 0) {
                    ++compared;
                    rising += n.value >= last;
                }
                first = first < 0 && !n.margin ? n.value : first;
                last = n.value;
            }
        }
        // Contents that run entries on in a paragraph ("14.1.1 Indented lines 269, 14.1.2
        // Numbering 270") put fewer of their numbers in the column on the pages that go on.
        const int share = runLast > 0 ? 2 : 4;
        return entries * 5 >= int(numbers.size()) * share && entries >= leastEntries &&
               (compared == 0 || rising * 5 >= compared * 4) &&
               (runLast <= 0 || first < 0 || first >= runLast);
    };
    const auto isList = [](const PageText& page) {
        for (std::size_t i = 0; i < std::min<std::size_t>(3, page.lines.size()); ++i) {
            const QString text = page.lines[i].text().simplified().toCaseFolded();
            if (text.startsWith(QLatin1String("list of ")) || text == QLatin1String("index")) {
                return true;
            }
        }
        return false;
    };
    // A page that opens with a contents heading starts a contents of its own: a short contents
    // before the full one, or a part's own contents.
    // A heading that each page of one contents repeats ("CONTENTS") starts nothing new.
    const auto headingOf = [](const PageText& page) {
        for (std::size_t i = 0; i < std::min<std::size_t>(3, page.lines.size()); ++i) {
            if (const QString text = page.lines[i].text();
                ContentsParser::isContentsHeading(text)) {
                static const QRegularExpression continued(
                    QStringLiteral(R"(\s*\(?continued\)?)"),
                    QRegularExpression::CaseInsensitiveOption);
                return text.simplified().toCaseFolded().remove(continued);
            }
        }
        return QString();
    };
    // Of the runs, the longest: the full contents rather than a short one or a part's.
    std::optional<std::pair<std::size_t, std::size_t>> best;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        double edge = -1;
        int number = -1;
        if (!contentsLike(pages[p], 5, edge, number)) {
            continue;
        }
        const QString heading = headingOf(pages[p]);
        std::size_t last = p;
        const auto goesOn = [&](const PageText& page) {
            const QString opens = headingOf(page);
            return !isList(page) && (opens.isEmpty() || opens == heading) &&
                   contentsLike(page, 1, edge, number);
        };
        while (last + 1 < pages.size() && goesOn(pages[last + 1])) {
            ++last;
        }
        if (!best || last - p > best->second - best->first) {
            best = std::pair{p, last};
        }
        p = last;
    }
    if (!best) {
        return std::nullopt;
    }
    return std::pair{pages[best->first].page, pages[best->second].page};
}

} // namespace quirewell
