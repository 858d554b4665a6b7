#include "model/heading_outline.h"

#include "model/contents_layout.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace quirewell {

namespace {

int lettersIn(const QString& text) {
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }));
}

int tenths(double size) {
    return int(std::lround(size * 10));
}

// "CMBX12" and "CMR10" are one family at two sizes to TeX, but set apart on the page; a font's
// name without its style words is what tells a family from the body's.
QString familyOf(const QString& font) {
    QString name = font.toLower();
    if (const qsizetype dash = name.indexOf(u'-'); dash > 0) {
        name = name.left(dash);
    }
    if (const qsizetype comma = name.indexOf(u','); comma > 0) {
        name = name.left(comma);
    }
    while (!name.isEmpty() && name.back().isDigit()) {
        name.chop(1);
    }
    return name;
}

bool monospaced(const QString& font) {
    const QString lower = font.toLower();
    return lower.contains(QLatin1String("mono")) || lower.contains(QLatin1String("courier")) ||
           lower.startsWith(QLatin1String("cmtt")) || lower.startsWith(QLatin1String("sftt")) ||
           lower.contains(QLatin1String("typewriter")) ||
           lower.startsWith(QLatin1String("rm-lmtt")) || lower.startsWith(QLatin1String("lmmono"));
}

// What stands before a heading's title: "Chapter 4", "Part II", "Appendix B", "2.3", "A.1".
struct Numbering {
    int depth = -1; // -1 none; 0 a part
    qsizetype length = 0;
    bool labelOnly = false; // nothing follows it on the line
    QString number;         // of a label: "4" for "Chapter 4", "2" for "CHAPTER TWO"
};

const QStringList& spelledNumbers() {
    static const QStringList numbers = {
        QStringLiteral("one"),      QStringLiteral("two"),       QStringLiteral("three"),
        QStringLiteral("four"),     QStringLiteral("five"),      QStringLiteral("six"),
        QStringLiteral("seven"),    QStringLiteral("eight"),     QStringLiteral("nine"),
        QStringLiteral("ten"),      QStringLiteral("eleven"),    QStringLiteral("twelve"),
        QStringLiteral("thirteen"), QStringLiteral("fourteen"),  QStringLiteral("fifteen"),
        QStringLiteral("sixteen"),  QStringLiteral("seventeen"), QStringLiteral("eighteen"),
        QStringLiteral("nineteen"), QStringLiteral("twenty")};
    return numbers;
}

Numbering numberingOf(const QString& text) {
    static const QRegularExpression word(
        QStringLiteral("^\\s*(chapter|chapitre|kapitel|capitolo|cap[ií]tulo|appendix|anhang|"
                       "annexe|ap[eé]ndice|part|partie|teil|parte|book|lecture|lesson|unit)"
                       "(?:\\s*([0-9]+)|\\s+([IVXLCDM]+|[A-Z]|one|two|three|four|five|six|seven|"
                       "eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|"
                       "seventeen|eighteen|nineteen|twenty))?\\b[.:]?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression dotted(
        QStringLiteral("^\\s*(?:[0-9]{1,3}|[A-Z])((?:\\.[0-9]{1,3})*)\\.?(?=\\s|$)"));
    static const QRegularExpression roman(QStringLiteral("^\\s*[IVXLC]+\\.(?=\\s|$)"));
    // "第一章" (chapter one), "第2節" (section two), "第一部" (part one).
    static const QRegularExpression cjk(
        QStringLiteral("^\\s*第\\s*([0-9]+|[一二三四五六七八九十百〇零]+)\\s*([章节節部篇])"));
    Numbering n;
    const QString spelled = text.trimmed().toLower();
    if (const QRegularExpressionMatch c = cjk.match(text); c.hasMatch()) {
        const QString kind = c.captured(2);
        n.depth = kind == QStringLiteral("章")                                   ? 1
                  : kind == QStringLiteral("部") || kind == QStringLiteral("篇") ? 0
                                                                                 : 2;
        n.length = c.capturedEnd(0);
        n.labelOnly = text.mid(n.length).trimmed().isEmpty();
        return n;
    }
    if (const QRegularExpressionMatch m = word.match(text); m.hasMatch()) {
        const QString kind = m.captured(1).toLower();
        const bool part = kind.startsWith(QLatin1String("part")) || kind == QLatin1String("teil") ||
                          kind == QLatin1String("parte") || kind == QLatin1String("book");
        n.depth = part ? 0 : 1;
        n.length = m.capturedEnd(0);
        n.number = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        if (const qsizetype at = spelledNumbers().indexOf(n.number.toLower()); at >= 0) {
            n.number = QString::number(at + 1);
        }
        // "Chapter" alone waits for its number on the next line; "Part of ..." is no label.
        if (n.number.isEmpty() && !text.mid(n.length).trimmed().isEmpty()) {
            return {};
        }
    } else if (const QRegularExpressionMatch d = dotted.match(text); d.hasMatch()) {
        const QString whole = d.captured(0).trimmed();
        const bool letter = whole.front().isLetter();
        // A lone capital is a word ("A guide"), not an appendix, unless a period follows it.
        if (letter && d.captured(1).isEmpty() && !whole.endsWith(u'.')) {
            return n;
        }
        n.depth = 1 + int(d.captured(1).count(u'.'));
        n.length = d.capturedEnd(0);
    } else if (const QRegularExpressionMatch r = roman.match(text); r.hasMatch()) {
        n.depth = 1;
        n.length = r.capturedEnd(0);
    } else if (spelledNumbers().contains(spelled)) {
        // The number of a chapter whose label stands above it: "CHAPTER" over "TWO".
        n.depth = 1;
        n.length = text.size();
        n.number = QString::number(spelledNumbers().indexOf(spelled) + 1);
    } else {
        return n;
    }
    n.labelOnly = text.mid(n.length).trimmed().isEmpty();
    return n;
}

// Music, mathematics and dingbats: their glyphs read as stray letters.
bool symbolFont(const QString& font) {
    static const QRegularExpression symbols(
        QStringLiteral(
            "emmentaler|feta|bravura|symbol|dingbat|wingding|^cmsy|^cmmi|^cmex|^msam|"
            "^msbm|^rsfs|^stmary|^wasy|math|^lmsy|^lmmi|fontawesome|maestro|petrucci|sonata"),
        QRegularExpression::CaseInsensitiveOption);
    return symbols.match(font).hasMatch();
}

// Words, not scraps: some word of three letters with a vowel (glyphs of music read as "SSSj"),
// and no control characters.
bool readsAsWords(const QString& text) {
    int run = 0;
    bool vowel = false;
    bool word = false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.category() == QChar::Other_PrivateUse) {
            return false;
        }
        if (!c.isLetter()) {
            run = 0;
            vowel = false;
            continue;
        }
        ++run;
        vowel = vowel || c.unicode() > 0x7f ||
                QByteArrayView("aeiouyAEIOUY").contains(char(c.unicode()));
        word = word || (run >= 3 && vowel);
    }
    return word;
}

// Whether "2.10" comes after "2.9": component by component, a letter before any number.
bool numberRises(const QString& before, const QString& after) {
    const QStringList a = before.split(u'.', Qt::SkipEmptyParts);
    const QStringList b = after.split(u'.', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        bool aNumber = false;
        bool bNumber = false;
        const int x = a[i].toInt(&aNumber);
        const int y = b[i].toInt(&bNumber);
        if (aNumber != bNumber) {
            return bNumber; // "9" then "A": appendices follow chapters
        }
        if (aNumber ? x != y : a[i] != b[i]) {
            return aNumber ? x < y : a[i] < b[i];
        }
    }
    return b.size() > a.size();
}

bool isCaption(const QString& text) {
    static const QRegularExpression caption(
        QStringLiteral("^\\s*(figure|fig\\.|table|tab\\.|listing|algorithm|exhibit|plate|chart|"
                       "abbildung|abb\\.|tabelle|tableau|tabla|figura|illustration)\\s*"
                       "([0-9]+|[IVXLC]+|[A-Z])([.\\-–:][0-9]+)*\\s*([.:—–-]|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return caption.match(text).hasMatch();
}

bool hasLeader(const QString& text) {
    return text.contains(QLatin1String("....")) || text.contains(QLatin1String(". . .")) ||
           text.contains(QStringLiteral("…"));
}

// A line's text as it repeats from page to page: page numbers differ.
QString repeatKey(const QString& text, bool digits) {
    QString key;
    for (const QChar c : text) {
        if (c.isSpace()) {
            continue;
        }
        key += digits && c.isDigit() ? u'#' : c.toLower();
    }
    if (digits) {
        static const QRegularExpression runs(QStringLiteral("#+"));
        key.replace(runs, QStringLiteral("#"));
    }
    return key;
}

// A line that stands out enough to be looked at, before lines are joined.
struct Candidate {
    int page = 0;
    double pageHeight = 0;
    const HeadingOutline::Line* line = nullptr; // the line that gives its style
    const HeadingOutline::Line* last = nullptr; // its last line
    QString text;
    QRectF box;
    Numbering numbering;
};

using StyleKey =
    std::tuple<QString, int, bool, bool, int>; // font, half points, bold, italic, depth

// Levels made consecutive from 1 over the styles that are on, in their order.
void tidyLevels(HeadingOutline::Found& found) {
    std::set<int> used;
    for (const HeadingOutline::Style& s : found.styles) {
        if (s.on) {
            used.insert(s.level);
        }
    }
    std::map<int, int> to;
    for (const int level : used) {
        to[level] = int(to.size()) + 1;
    }
    for (HeadingOutline::Style& s : found.styles) {
        if (s.on) {
            s.level = to[s.level];
        }
    }
}

} // namespace

QString HeadingOutline::Style::describe() const {
    QStringList parts;
    if (bold) {
        parts << QStringLiteral("bold");
    }
    if (italic) {
        parts << QStringLiteral("italic");
    }
    parts << QString::number(size, 'f', size == std::floor(size) ? 0 : 1) + QStringLiteral(" pt");
    QString text = parts.join(u' ');
    text[0] = text[0].toUpper();
    switch (numbering) {
    case -1:
        break;
    case 0:
        text += QStringLiteral(", numbered as parts");
        break;
    case 1:
        text += QStringLiteral(", numbered 1");
        break;
    default: {
        QString pattern = QStringLiteral("1");
        for (int i = 1; i < numbering; ++i) {
            pattern += QStringLiteral(".1");
        }
        text += QStringLiteral(", numbered ") + pattern;
    }
    }
    return text;
}

HeadingOutline::Page HeadingOutline::summarise(const PageText& text) {
    Page page;
    page.page = text.page;
    page.height = text.height;
    int numbered = 0;
    int counted = 0;
    std::map<int, std::size_t> lastInColumn;
    page.lines.reserve(text.lines.size());
    for (const TextLine& textLine : text.lines) {
        Line line;
        line.text = textLine.text().simplified();
        line.box = textLine.box;
        line.column = textLine.column;
        // The style most of the line's letters are in.
        // Small capitals are one font at two sizes: the line's size is its font's main one.
        std::map<std::tuple<QString, bool, bool>, int> styles;
        std::map<std::pair<QString, int>, int> sizes;
        int total = 0;
        for (const TextWord& word : textLine.words) {
            const int letters = std::max<int>(1, int(word.text.size()));
            styles[{word.font, word.bold, word.italic}] += letters;
            sizes[{word.font, tenths(word.size)}] += letters;
            total += letters;
            page.lettersBySize[tenths(word.size)] += letters;
            if (!monospaced(word.font) && !symbolFont(word.font)) {
                page.proseBySize[tenths(word.size)] += letters;
            }
            page.lettersByFont[word.font] += letters;
            if (word.bold) {
                page.lettersBold[word.font] += letters;
            }
        }
        const auto most = std::max_element(styles.begin(), styles.end(),
                                           [](auto& a, auto& b) { return a.second < b.second; });
        if (most != styles.end()) {
            line.font = std::get<0>(most->first);
            line.bold = std::get<1>(most->first);
            line.italic = std::get<2>(most->first);
            int sizeLetters = 0;
            for (const auto& [fontSize, n] : sizes) {
                if (fontSize.first == line.font && n > sizeLetters) {
                    sizeLetters = n;
                    line.size = fontSize.second / 10.0;
                }
            }
            line.styleShare = double(most->second) / std::max(1, total);
        }
        if (const auto last = lastInColumn.find(line.column); last != lastInColumn.end()) {
            Line& above = page.lines[last->second];
            line.spaceAbove = line.box.top() - above.box.bottom();
            above.spaceBelow = line.spaceAbove;
        }
        if (!line.text.isEmpty()) {
            ++counted;
            const QString lastWord = line.text.section(u' ', -1);
            numbered += ContentsLayout::isPageNumber(lastWord) || hasLeader(line.text);
        }
        page.lines.push_back(std::move(line));
        lastInColumn[page.lines.back().column] = page.lines.size() - 1;
    }
    page.listing = numbered >= 3 && numbered * 2 >= counted;
    return page;
}

HeadingOutline::Found HeadingOutline::find(const std::vector<Page>& pages) {
    Found found;
    // The body: the size and font most letters are in.
    std::map<int, int> bySize;
    std::map<int, int> proseBySize; // code in a monospaced font is no body text
    std::map<QString, int> byFont;
    std::map<QString, int> boldByFont;
    for (const Page& page : pages) {
        for (const auto& [size, n] : page.lettersBySize) {
            bySize[size] += n;
        }
        for (const auto& [size, n] : page.proseBySize) {
            proseBySize[size] += n;
        }
        for (const auto& [font, n] : page.lettersByFont) {
            byFont[font] += n;
        }
        for (const auto& [font, n] : page.lettersBold) {
            boldByFont[font] += n;
        }
    }
    if (bySize.empty()) {
        return found;
    }
    if (!proseBySize.empty()) {
        bySize = std::move(proseBySize);
    }
    const int bodyTenths = std::max_element(bySize.begin(), bySize.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                           })->first;
    const double bodySize = std::max(1.0, bodyTenths / 10.0);
    found.bodySize = bodySize;
    QString bodyFont;
    int bodyLetters = -1;
    for (const auto& [font, n] : byFont) {
        if (n > bodyLetters && (!monospaced(font) || bodyFont.isEmpty())) {
            bodyFont = font;
            bodyLetters = n;
        }
    }
    const bool bodyBold = boldByFont[bodyFont] * 2 > byFont[bodyFont];
    const QString bodyFamily = familyOf(bodyFont);

    // The usual space between body lines.
    std::vector<double> gaps;
    for (const Page& page : pages) {
        for (const Line& line : page.lines) {
            if (line.spaceAbove && *line.spaceAbove >= 0 &&
                std::abs(line.size - bodySize) < 0.05 * bodySize) {
                gaps.push_back(*line.spaceAbove);
            }
        }
    }
    double bodyGap = 0.2 * bodySize;
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
        bodyGap = gaps[gaps.size() / 2];
    }

    // Running heads and footers: a line repeated at one place on several pages; near the top or
    // bottom edge, its numbers may change from page to page.
    // Chapters' titles stand at one place too, but pages apart: a running head comes back on
    // most pages of its stretch.
    std::unordered_map<QString, std::set<int>> repeated;
    const auto placeKey = [](const QString& key, const Line& line) {
        return key + u'@' + QString::number(std::lround(line.box.top() / 4));
    };
    const auto nearEdge = [](const Line& line, const Page& page) {
        return line.box.bottom() < 0.12 * page.height || line.box.top() > 0.88 * page.height;
    };
    for (const Page& page : pages) {
        for (const Line& line : page.lines) {
            repeated[placeKey(repeatKey(line.text, false), line)].insert(page.page);
            if (nearEdge(line, page)) {
                repeated[placeKey(repeatKey(line.text, true), line)].insert(page.page);
            }
        }
    }
    const auto often = [](const std::set<int>& on) {
        return on.size() >= 3 && double(on.size()) >= 0.25 * (*on.rbegin() - *on.begin() + 1);
    };
    const auto running = [&](const Line& line, const Page& page) {
        if (often(repeated[placeKey(repeatKey(line.text, false), line)])) {
            return true;
        }
        // A page's number beside a running head changes; a heading larger than the text at the
        // top of its page ("1.1 Setup", "1.2 Setup") is no running head.
        return nearEdge(line, page) && line.size < 1.15 * bodySize &&
               often(repeated[placeKey(repeatKey(line.text, true), line)]);
    };

    // Lines set apart from the body.
    std::vector<Candidate> candidates;
    for (const Page& page : pages) {
        if (page.listing) {
            continue;
        }
        // A document's parts can be set in sizes of their own (a guide in 10 pt, its code's
        // commentary in 9 pt): a page full of text says its own body size.
        double pageBody = bodySize;
        int pageLetters = 0;
        for (const auto& [size, n] : page.proseBySize) {
            pageLetters += n;
        }
        if (pageLetters >= 600) {
            const int most = std::max_element(page.proseBySize.begin(), page.proseBySize.end(),
                                              [](auto& a, auto& b) { return a.second < b.second; })
                                 ->first;
            pageBody = std::max(bodySize, most / 10.0);
        }
        for (const Line& line : page.lines) {
            const QString& text = line.text;
            const Numbering numbering = numberingOf(text);
            const int letters = lettersIn(text);
            if (!numbering.labelOnly && (letters < 2 || !readsAsWords(text))) {
                continue;
            }
            if (symbolFont(line.font) || text.size() > 160 || text.count(u' ') >= 18 ||
                line.styleShare < (numbering.depth >= 0 ? 0.5 : 0.75) || isCaption(text) ||
                hasLeader(text) || running(line, page)) {
                continue;
            }
            // Displayed formulas are numbered and set apart too.
            static const QRegularExpression formula(QStringLiteral(" = |[≤≥∑∫±×÷√∞]"));
            if (text.contains(formula)) {
                continue;
            }
            if (text.endsWith(u',') || text.endsWith(u';') ||
                (text.endsWith(u'.') && text.count(u' ') >= 8)) {
                continue;
            }
            const double ratio = line.size / pageBody;
            const bool spaced = !line.spaceAbove || *line.spaceAbove >= bodyGap + 0.5 * bodySize;
            const bool numbered = numbering.depth >= 0;
            const bool larger = ratio >= 1.15;
            // Code set in bold is no heading.
            const bool bolder = line.bold && !bodyBold && ratio >= 0.9 && !monospaced(line.font);
            const bool otherFamily = familyOf(line.font) != bodyFamily && ratio >= 0.95 &&
                                     !monospaced(line.font) && !line.italic;
            if (!(larger || (bolder && (numbered || spaced)) ||
                  (otherFamily && numbered && spaced))) {
                continue;
            }
            candidates.push_back({page.page, page.height, &line, &line, text, line.box, numbering});
        }
    }

    // Join what one heading set over several lines: a label ("Chapter 4") and its title, and a
    // title wrapped in its style.
    const auto sameStyle = [](const Line& a, const Line& b) {
        return a.font == b.font && std::abs(a.size - b.size) < 0.3 && a.bold == b.bold &&
               a.italic == b.italic;
    };
    std::vector<Candidate> joined;
    for (Candidate& c : candidates) {
        if (!joined.empty()) {
            Candidate& last = joined.back();
            const bool near = last.page == c.page && last.line->column == c.line->column &&
                              c.box.top() >= last.box.bottom() - 0.3 * c.line->size;
            const double gap = c.box.top() - last.box.bottom();
            // Only the line just above: nothing stands between them.
            const bool next =
                near && c.line->spaceAbove && std::abs(*c.line->spaceAbove - gap) < 0.5;
            // A label stands above its title, as far as a part's page puts it.
            if (next && last.numbering.labelOnly && gap < 0.3 * c.pageHeight) {
                const Numbering more = numberingOf(c.text);
                if (last.numbering.number.isEmpty() && more.labelOnly && !more.number.isEmpty()) {
                    // "CHAPTER" over "TWO": the label goes on.
                    last.numbering.number = more.number;
                    last.text += u' ' + c.text;
                    last.box = last.box.united(c.box);
                    last.line = c.line;
                    last.last = c.last;
                    continue;
                }
                if (c.numbering.depth < 0) {
                    // As bookmarks name them: "2 Getting Started", "I Tutorials".
                    const QString number = last.numbering.number;
                    last.text = number.isEmpty() ? c.text : number + u' ' + c.text;
                    last.box = last.box.united(c.box);
                    last.line = c.line;
                    last.last = c.last;
                    last.numbering.labelOnly = false;
                    continue;
                }
            }
            if (next && !last.numbering.labelOnly && sameStyle(*last.line, *c.line) &&
                c.numbering.depth < 0 && gap < 0.7 * c.line->size) {
                last.text += u' ' + c.text;
                last.last = c.last;
                last.box = last.box.united(c.box);
                continue;
            }
        }
        joined.push_back(std::move(c));
    }

    // Styles, and the headings of each.
    std::map<StyleKey, int> styleOf;
    int firstTextPage = 0;
    for (const Page& page : pages) {
        if (!page.lines.empty()) {
            firstTextPage = page.page;
            break;
        }
    }
    std::vector<std::set<int>> pagesOfStyle;
    std::vector<int> followed;
    std::vector<QString> numbers; // of each heading numbered as "2.3" is, else empty
    for (const Candidate& c : joined) {
        if (c.numbering.labelOnly && lettersIn(c.text) < 2) {
            continue; // a number alone, not followed by its title
        }
        const Line& line = *c.line;
        const StyleKey key{line.font, int(std::lround(line.size * 2)), line.bold, line.italic,
                           c.numbering.depth};
        auto [at, added] = styleOf.try_emplace(key, int(found.styles.size()));
        if (added) {
            Style style;
            style.font = line.font;
            style.size = std::round(line.size * 10) / 10;
            style.bold = line.bold;
            style.italic = line.italic;
            style.numbering = c.numbering.depth;
            style.sample = c.text;
            found.styles.push_back(style);
            pagesOfStyle.emplace_back();
            followed.push_back(0);
        }
        // Text follows a heading closely; a title in a drawing or a piece of music stands apart.
        const std::optional<double> below = c.last->spaceBelow;
        followed[std::size_t(at->second)] +=
            below && *below < 4.5 * std::max(bodySize, c.last->size);
        ++found.styles[std::size_t(at->second)].count;
        pagesOfStyle[std::size_t(at->second)].insert(c.page);
        Heading heading;
        heading.title = c.text;
        heading.page = c.page;
        heading.top = std::round((c.pageHeight - c.box.top()) * 10) / 10;
        heading.style = at->second;
        found.headings.push_back(heading);
        numbers.push_back(c.numbering.depth > 0 && c.numbering.number.isEmpty()
                              ? c.text.left(c.numbering.length).trimmed()
                              : QString());
    }
    // Section numbers rise through a document; versions in a list of releases fall.
    {
        std::vector<int> rising(found.styles.size(), 0);
        std::vector<int> pairs(found.styles.size(), 0);
        std::vector<QString> last(found.styles.size());
        for (std::size_t h = 0; h < found.headings.size(); ++h) {
            const std::size_t style = std::size_t(found.headings[h].style);
            if (numbers[h].isEmpty()) {
                continue;
            }
            if (!last[style].isEmpty()) {
                ++pairs[style];
                rising[style] += numberRises(last[style], numbers[h]);
            }
            last[style] = numbers[h];
        }
        for (std::size_t s = 0; s < found.styles.size(); ++s) {
            if (pairs[s] >= 2 && rising[s] * 2 < pairs[s]) {
                found.styles[s].on = false;
            }
        }
    }
    // Labels of a drawing repeat; headings seldom do.
    {
        std::vector<std::set<QString>> titles(found.styles.size());
        for (const Heading& h : found.headings) {
            titles[std::size_t(h.style)].insert(h.title);
        }
        for (std::size_t s = 0; s < found.styles.size(); ++s) {
            if (found.styles[s].count >= 4 && int(titles[s].size()) * 2 < found.styles[s].count) {
                found.styles[s].on = false;
            }
        }
    }
    for (std::size_t s = 0; s < found.styles.size(); ++s) {
        // A part's title may stand alone on its page.
        if (followed[s] * 2 < found.styles[s].count && found.styles[s].numbering != 0) {
            found.styles[s].on = false;
        }
    }
    // A title page's lines are no headings of the document.
    for (std::size_t s = 0; s < found.styles.size(); ++s) {
        const std::set<int>& on = pagesOfStyle[s];
        if (on.size() == 1 && *on.begin() == firstTextPage) {
            found.styles[s].on = false;
        }
    }

    // Levels: numbering says them where it can; the other styles take their place by how they
    // look, larger and bolder above.
    std::vector<int> order(found.styles.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = int(i);
    }
    const auto prominence = [&](int i) {
        const Style& s = found.styles[std::size_t(i)];
        return std::make_tuple(-std::lround(s.size * 2), !s.bold,
                               s.numbering < 0 ? 99 : s.numbering, i);
    };
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return prominence(a) < prominence(b); });
    // Numbering deepens as headings grow less prominent: a numbered style below a more deeply
    // numbered one is a numbered list ("1. Precision" in bold), not a heading.
    int deepest = -1;
    for (const int i : order) {
        Style& s = found.styles[std::size_t(i)];
        if (!s.on || s.numbering < 0 || s.count < 2) {
            continue;
        }
        if (s.numbering < deepest) {
            s.on = false;
        } else {
            deepest = s.numbering;
        }
    }
    int minDepth = 99;
    for (const Style& s : found.styles) {
        if (s.on && s.numbering >= 0 && s.count >= 2) {
            minDepth = std::min(minDepth, s.numbering);
        }
    }
    if (minDepth == 99) {
        // Each look a level of its own.
        int level = 0;
        std::tuple<long, bool> last{-1, false};
        for (const int i : order) {
            Style& s = found.styles[std::size_t(i)];
            const std::tuple<long, bool> look{std::lround(s.size * 2), s.bold};
            if (look != last || level == 0) {
                ++level;
                last = look;
            }
            s.level = level;
        }
    } else {
        for (Style& s : found.styles) {
            if (s.numbering >= 0) {
                s.level = std::max(1, s.numbering - minDepth + 1);
            }
        }
        // An unnumbered style: the level of numbered headings that look alike, else one below
        // the style that stands just above it.
        std::optional<int> previous;
        int onHeadings = 0;
        for (const Style& s : found.styles) {
            onHeadings += s.on ? s.count : 0;
        }
        for (std::size_t pos = 0; pos < order.size(); ++pos) {
            Style& s = found.styles[std::size_t(order[pos])];
            if (!s.on) {
                continue;
            }
            if (s.numbering < 0) {
                std::optional<int> alike;
                for (const Style& o : found.styles) {
                    if (o.numbering >= 0 && o.on && o.count >= 2 && o.font == s.font &&
                        std::abs(o.size - s.size) < 0.3 && o.bold == s.bold &&
                        o.italic == s.italic) {
                        alike = alike ? std::min(*alike, o.level) : o.level;
                    }
                }
                // A style of a few lines takes no level of its own: it sits with the one above.
                const bool minor = s.count < std::max(3, onHeadings / 50);
                // Above every numbered heading, a line or two set large is display type (a
                // title, a specimen of a font), not a level of the document.
                if (!alike && !previous && s.count <= 2) {
                    s.on = false;
                    continue;
                }
                s.level = alike ? *alike : !previous ? 1 : minor ? *previous : *previous + 1;
                if (minor && !alike) {
                    continue;
                }
            }
            previous = s.level;
        }
        // Styles in order of level, then of look.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return found.styles[std::size_t(a)].level < found.styles[std::size_t(b)].level;
        });
    }

    // The styles listed most prominent first.
    std::vector<int> newIndex(found.styles.size());
    std::vector<Style> sorted;
    for (const int i : order) {
        newIndex[std::size_t(i)] = int(sorted.size());
        sorted.push_back(found.styles[std::size_t(i)]);
    }
    found.styles = std::move(sorted);
    for (Heading& h : found.headings) {
        h.style = newIndex[std::size_t(h.style)];
    }
    tidyLevels(found);
    return found;
}

OutlineList HeadingOutline::build(const Found& found) {
    OutlineList top;
    std::vector<std::pair<int, OutlineItemPtr>> open; // level and item, outermost first
    for (const Heading& h : found.headings) {
        const Style& style = found.styles[std::size_t(h.style)];
        if (!style.on) {
            continue;
        }
        OutlineItemPtr item = OutlineItem::create(h.title, h.page);
        item->target = OutlineTarget::position(std::nullopt, h.top, std::nullopt);
        while (!open.empty() && open.back().first >= style.level) {
            open.pop_back();
        }
        (open.empty() ? top : open.back().second->children).push_back(item);
        open.emplace_back(style.level, item);
    }
    return top;
}

int HeadingOutline::countOn(const Found& found) {
    return int(std::count_if(found.headings.begin(), found.headings.end(), [&](const Heading& h) {
        return found.styles[std::size_t(h.style)].on;
    }));
}

void HeadingOutline::merge(Found& found, int from, int into) {
    if (from == into || from < 0 || into < 0 || from >= int(found.styles.size()) ||
        into >= int(found.styles.size())) {
        return;
    }
    found.styles[std::size_t(into)].count += found.styles[std::size_t(from)].count;
    found.styles.erase(found.styles.begin() + from);
    const int target = into > from ? into - 1 : into;
    for (Heading& h : found.headings) {
        if (h.style == from) {
            h.style = target;
        } else if (h.style > from) {
            --h.style;
        }
    }
}

// --- scoring ---

HeadingScore::Counts& HeadingScore::Counts::operator+=(const Counts& other) {
    suggested += other.suggested;
    reference += other.reference;
    matched += other.matched;
    levelOk += other.levelOk;
    return *this;
}

double HeadingScore::Counts::precision() const {
    return suggested > 0 ? double(matched) / suggested : 0;
}

double HeadingScore::Counts::recall() const {
    return reference > 0 ? double(matched) / reference : 0;
}

double HeadingScore::Counts::f1() const {
    const double p = precision();
    const double r = recall();
    return p + r > 0 ? 2 * p * r / (p + r) : 0;
}

double HeadingScore::topLevelAccuracy() const {
    return topMatched > 0 ? double(topLevelOk) / topMatched : 0;
}

double HeadingScore::Counts::levelAccuracy() const {
    return matched > 0 ? double(levelOk) / matched : 0;
}

QString HeadingScore::normalised(const QString& title) {
    static const QRegularExpression numbering(
        QStringLiteral("^\\s*(?:"
                       "(?i:(?:chapter|appendix|part|section|book|§)\\s*(?:\\d+|[ivxlcdm]+|[a-z]))("
                       "?:\\.\\d+)*\\.?"
                       "|\\d+(?:\\.\\d+)*\\.?"
                       "|[A-Z](?:\\.\\d+)+\\.?"
                       "|[A-Z]\\."
                       "|[A-Z](?=\\s+[A-Z])"
                       "|[IVXLCDM]+\\."
                       ")(?![^\\W_])"),
        QRegularExpression::UseUnicodePropertiesOption);
    QString text = title.normalized(QString::NormalizationForm_KC);
    if (const QRegularExpressionMatch m = numbering.match(text); m.hasMatch()) {
        const QString rest = text.mid(m.capturedEnd(0));
        // A title that is only a number ("Chapter 3") keeps it.
        if (std::any_of(rest.begin(), rest.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
            text = rest;
        }
    }
    QString key;
    for (const QChar c : text.toCaseFolded()) {
        if (c.isLetterOrNumber()) {
            key += c;
        }
    }
    return key;
}

namespace {

struct Node {
    QString key;
    int page = 0;
    int depth = 0;
};

void flatten(const OutlineList& items, int depth, std::vector<Node>& out) {
    for (const OutlineItemPtr& item : items) {
        const QString key = HeadingScore::normalised(item->title);
        if (key.isEmpty()) {
            flatten(item->children, depth, out);
            continue;
        }
        out.push_back({key, item->page.value_or(0), depth});
        flatten(item->children, depth + 1, out);
    }
}

HeadingScore::Counts countOf(const std::vector<Node>& reference, const std::vector<Node>& suggested,
                             int* topMatched = nullptr, int* topLevelOk = nullptr) {
    HeadingScore::Counts counts;
    counts.reference = int(reference.size());
    counts.suggested = int(suggested.size());
    // One to one, in document order within each title and page.
    std::map<std::pair<QString, int>, std::vector<int>> waiting;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        waiting[{reference[i].key, reference[i].page}].push_back(int(i));
    }
    std::map<std::pair<QString, int>, std::size_t> taken;
    for (const Node& node : suggested) {
        const std::pair<QString, int> key{node.key, node.page};
        const auto at = waiting.find(key);
        if (at == waiting.end() || taken[key] >= at->second.size()) {
            continue;
        }
        const Node& matched = reference[std::size_t(at->second[taken[key]++])];
        ++counts.matched;
        counts.levelOk += matched.depth == node.depth;
        if (topMatched != nullptr && matched.depth <= 1) {
            ++*topMatched;
            *topLevelOk += matched.depth == node.depth;
        }
    }
    return counts;
}

} // namespace

HeadingScore HeadingScore::score(const OutlineList& reference, const OutlineList& suggested) {
    std::vector<Node> sug;
    flatten(suggested, 0, sug);
    std::vector<Node> ref;
    flatten(reference, 0, ref);
    // A single top bookmark over all the others that nothing suggested matches is the
    // document's title, not one of its headings.
    if (reference.size() == 1 && !reference.front()->children.empty() && !ref.empty() &&
        std::none_of(sug.begin(), sug.end(), [&](const Node& n) {
            return n.key == ref.front().key && n.page == ref.front().page;
        })) {
        ref.clear();
        flatten(reference.front()->children, 0, ref);
    }
    HeadingScore score;
    score.all = countOf(ref, sug, &score.topMatched, &score.topLevelOk);
    const auto upper = [](std::vector<Node> nodes) {
        std::erase_if(nodes, [](const Node& n) { return n.depth > 1; });
        return nodes;
    };
    score.top = countOf(upper(ref), upper(sug));
    return score;
}

} // namespace quirewell
