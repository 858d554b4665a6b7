#include "model/text_layout.h"

#include <algorithm>
#include <cmath>

namespace quirewell {

namespace {

// Words whose boxes overlap by half the smaller height stand on one line. The line is measured
// by its first word, not by all its words together: a box grown with each word would take in
// the lines above and below it where lines stand close.
bool sameLine(const QRectF& first, const QRectF& word) {
    const double overlap =
        std::min(first.bottom(), word.bottom()) - std::max(first.top(), word.top());
    return overlap >= 0.5 * std::min(first.height(), word.height());
}

std::vector<TextLine> linesOf(std::vector<TextWord> words) {
    std::sort(words.begin(), words.end(), [](const TextWord& a, const TextWord& b) {
        return a.box.center().y() < b.box.center().y();
    });
    std::vector<TextLine> lines;
    for (TextWord& word : words) {
        if (lines.empty() || !sameLine(lines.back().words.front().box, word.box)) {
            lines.emplace_back();
            lines.back().box = word.box;
        } else {
            lines.back().box = lines.back().box.united(word.box);
        }
        lines.back().words.push_back(std::move(word));
    }
    for (TextLine& line : lines) {
        std::stable_sort(
            line.words.begin(), line.words.end(),
            [](const TextWord& a, const TextWord& b) { return a.box.x() < b.box.x(); });
    }
    return lines;
}

// The x where two columns part, or a negative number for one column: a band that almost no line
// crosses, in the middle of the text, with a column's width of text on each side. A strip of
// page numbers at the right is no column.
double gutterOf(const std::vector<TextLine>& lines) {
    if (lines.size() < 6) {
        return -1;
    }
    double left = lines.front().box.left();
    double right = lines.front().box.right();
    for (const TextLine& line : lines) {
        left = std::min(left, line.box.left());
        right = std::max(right, line.box.right());
    }
    const int width = int(std::ceil(right - left)) + 1;
    if (width < 100) {
        return -1;
    }
    // How many lines cover each point across, counting the spaces between a line's words.
    std::vector<int> covered(std::size_t(width), 0);
    for (const TextLine& line : lines) {
        std::vector<char> mine(std::size_t(width), 0);
        for (std::size_t i = 0; i < line.words.size(); ++i) {
            const TextWord& w = line.words[i];
            double to = w.box.right();
            if (i + 1 < line.words.size()) {
                const double next = line.words[i + 1].box.left();
                if (next - to < std::max(2.0, w.box.height())) {
                    to = next;
                }
            }
            for (int x = std::max(0, int(w.box.left() - left));
                 x <= std::min(width - 1, int(to - left)); ++x) {
                mine[std::size_t(x)] = 1;
            }
        }
        for (int x = 0; x < width; ++x) {
            covered[std::size_t(x)] += mine[std::size_t(x)];
        }
    }
    const int crossing = std::max(1, int(lines.size()) / 20);
    double best = -1;
    int bestWidth = 0;
    for (int x = 0; x < width;) {
        if (covered[std::size_t(x)] > crossing) {
            ++x;
            continue;
        }
        int end = x;
        while (end < width && covered[std::size_t(end)] <= crossing) {
            ++end;
        }
        const double middle = (x + end) / 2.0;
        const bool central = middle > 0.3 * width && middle < 0.7 * width;
        if (end - x >= 8 && central && x >= 0.25 * width && width - end >= 0.25 * width &&
            end - x > bestWidth) {
            best = left + middle;
            bestWidth = end - x;
        }
        x = end;
    }
    if (best < 0) {
        return -1;
    }
    // Both sides must hold lines of their own.
    int leftLines = 0;
    int rightLines = 0;
    for (const TextLine& line : lines) {
        leftLines += line.box.left() < best;
        rightLines += line.box.right() > best;
    }
    const int enough = std::max(3, int(lines.size()) / 5);
    return leftLines >= enough && rightLines >= enough ? best : -1;
}

} // namespace

QString TextLine::text() const {
    QString text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) {
            // Poppler says where a space stands; words set apart without one are apart too.
            const TextWord& before = words[i - 1];
            const double gap = words[i].box.left() - before.box.right();
            if (before.spaceAfter || gap > 0.25 * std::max(1.0, before.box.height())) {
                text += u' ';
            }
        }
        text += words[i].text;
    }
    return text;
}

PageText TextLayout::arrange(std::vector<TextWord> words, double width, double height) {
    PageText page;
    page.width = width;
    page.height = height;
    std::erase_if(words, [](const TextWord& w) { return w.text.trimmed().isEmpty(); });
    std::vector<TextLine> lines = linesOf(words);
    const double gutter = gutterOf(lines);
    if (gutter < 0) {
        page.lines = std::move(lines);
        return page;
    }
    page.columns = 2;
    std::vector<TextWord> sides[2];
    for (TextLine& line : lines) {
        for (TextWord& word : line.words) {
            sides[word.box.center().x() < gutter ? 0 : 1].push_back(std::move(word));
        }
    }
    for (int column = 0; column < 2; ++column) {
        for (TextLine& line : linesOf(std::move(sides[column]))) {
            line.column = column;
            page.lines.push_back(std::move(line));
        }
    }
    return page;
}

void TextLayout::styleFromFont(TextWord& word) {
    QString name = word.font;
    if (const qsizetype plus = name.indexOf(u'+'); plus == 6) {
        name = name.mid(plus + 1);
        word.font = name;
    }
    const QString lower = name.toLower();
    // TeX's Computer Modern and Latin Modern say it in their short names.
    static const char* const bold[] = {"bold",           "black", "heavy", "semibold",
                                       "demi",           "cmbx",  "cmb1",  "cmssbx",
                                       "lmroman10-bold", "sfbx",  "ecbx"};
    static const char* const italic[] = {"italic", "oblique", "cmti", "cmsl",
                                         "ecti",   "sfti",    "cmmi"};
    word.bold = std::any_of(std::begin(bold), std::end(bold),
                            [&](const char* s) { return lower.contains(QLatin1String(s)); }) ||
                lower.endsWith(QLatin1String("-bd")) || lower.endsWith(QLatin1String(",bold"));
    word.italic = std::any_of(std::begin(italic), std::end(italic),
                              [&](const char* s) { return lower.contains(QLatin1String(s)); }) ||
                  lower.endsWith(QLatin1String("-it"));
}

} // namespace quirewell
