/*
 * Translates between PDF page numbers and the labels printed on the pages, and reads and writes
 * the label ranges as JSON. The constructor leaves the ranges sorted with one per first page, and
 * the lookups depend on that: labelOf searches them by halves, and _pagesPrinted ends each range
 * where the next begins. Going from label to page, pageOf and pagesOf both ask _pagesPrinted,
 * first with exact case and then without, and typed goes through pageOf. Both JSON readers share
 * one function that ends in the constructor.
 */
#include "model/page_labels.h"

#include "model/json_fields.h"
#include "model/page_number.h"
#include "model/type_error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quirewell {

namespace {

using Style = PageLabelRange::Style;

// Used for writing and for reading, so a name written by toJson is one that _fromJson knows.
constexpr std::array<std::pair<Style, const char*>, 6> kStyleNames = {{
    {Style::none, "none"},
    {Style::decimal, "decimal"},
    {Style::upperRoman, "upperRoman"},
    {Style::lowerRoman, "lowerRoman"},
    {Style::upperLetters, "upperLetters"},
    {Style::lowerLetters, "lowerLetters"},
}};

// Takes the largest part that still fits, again and again. The subtractive pairs are parts of
// their own, so 1994 becomes M, CM, XC, IV. A number below 1 would give an empty text; numberText
// handles those before calling.
QString roman(int number) {
    static const std::array<std::pair<int, const char*>, 13> parts = {{
        {1000, "M"},
        {900, "CM"},
        {500, "D"},
        {400, "CD"},
        {100, "C"},
        {90, "XC"},
        {50, "L"},
        {40, "XL"},
        {10, "X"},
        {9, "IX"},
        {5, "V"},
        {4, "IV"},
        {1, "I"},
    }};
    QString text;
    for (const auto& [value, letters] : parts) {
        while (number >= value) {
            text += QLatin1String(letters);
            number -= value;
        }
    }
    return text;
}

// 1 to 26 as A to Z, then AA to ZZ, AAA to ZZZ: the letter repeated once more each round.
QString letters(int number) {
    // Needs a number of 1 or more. Subtracting 1 first keeps 26 in the first round as "Z"; 28
    // gives round 1 and offset 1, so "BB".
    const int round = (number - 1) / 26;
    return QString(round + 1, QChar(u'A' + (number - 1) % 26));
}

} // namespace

PageLabels::PageLabels(std::vector<PageLabelRange> ranges) {
    // The sort must be stable: ranges with the same first page keep the order they were given in,
    // so overwriting the last one kept lets the later one win.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& a, const auto& b) { return a.firstPage < b.firstPage; });
    for (auto& range : ranges) {
        if (!_ranges.empty() && _ranges.back().firstPage == range.firstPage) {
            _ranges.back() = std::move(range);
        } else {
            _ranges.push_back(std::move(range));
        }
    }
}

QString PageLabels::numberText(Style style, int number) {
    if (style == Style::none) {
        return {};
    }
    // Roman numerals and letters have no form for zero or less, so such numbers fall back to
    // decimal in those styles.
    if (number < 1 || style == Style::decimal) {
        return QString::number(number);
    }
    switch (style) {
    case Style::upperRoman:
        return roman(number);
    case Style::lowerRoman:
        return roman(number).toLower();
    case Style::upperLetters:
        return letters(number);
    case Style::lowerLetters:
        return letters(number).toLower();
    default:
        return QString::number(number);
    }
}

std::optional<QString> PageLabels::labelOf(int page) const {
    // Finds the first range that starts after the page; the one before it covers the page. With
    // ranges starting at 1 and 9, page 8 belongs to the first and page 9 to the second. If nothing
    // comes before, the page precedes all ranges.
    const auto after =
        std::upper_bound(_ranges.begin(), _ranges.end(), page,
                         [](int p, const auto& range) { return p < range.firstPage; });
    if (after == _ranges.begin()) {
        return std::nullopt;
    }
    const PageLabelRange& range = *std::prev(after);
    // A range starting on page 9 with number 1 gives page 12 the number 4. The sum is made in a
    // wider type and then capped, because a large firstNumber could overflow an int.
    const long long number = static_cast<long long>(range.firstNumber) + (page - range.firstPage);
    return range.prefix +
           numberText(range.style,
                      int(std::min<long long>(number, std::numeric_limits<int>::max())));
}

std::optional<int> PageLabels::numberOf(Style style, const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    switch (style) {
    case Style::none:
        return std::nullopt;
    case Style::decimal: {
        bool ok = false;
        const int number = text.toInt(&ok);
        // toInt also accepts a sign or leading spaces, which no label number is written with, so
        // the first character must be a digit.
        return ok && number >= 1 && text[0].isDigit() ? std::optional<int>(number) : std::nullopt;
    }
    case Style::upperRoman:
    case Style::lowerRoman: {
        static const QString digits = QStringLiteral("ivxlcdm");
        static constexpr int values[] = {1, 5, 10, 50, 100, 500, 1000};
        long long total = 0;
        int largest = 0;
        // Reads from right to left and subtracts a digit smaller than the largest seen so far:
        // "xiv" is 5, minus 1, plus 10, so 14. Loose spellings such as "iiii" are accepted here;
        // _pagesPrinted rejects them by writing the number out again.
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            const qsizetype at = digits.indexOf(text[i].toLower());
            if (at < 0 || total > std::numeric_limits<int>::max()) {
                return std::nullopt;
            }
            const int value = values[at];
            total += value < largest ? -value : value;
            largest = std::max(largest, value);
        }
        // Subtraction can use up the whole total, as in "iiiiiv", which comes to 0 and is no
        // number.
        return total >= 1 && total <= std::numeric_limits<int>::max()
                   ? std::optional<int>(int(total))
                   : std::nullopt;
    }
    case Style::upperLetters:
    case Style::lowerLetters: {
        const QChar letter = text[0].toUpper();
        // Only one letter repeated counts, in either case. The limit on length keeps the
        // multiplication by 26 below within an int.
        if (letter < u'A' || letter > u'Z' || text.size() > std::numeric_limits<int>::max() / 27 ||
            std::any_of(text.begin(), text.end(), [&](QChar c) { return c.toUpper() != letter; })) {
            return std::nullopt;
        }
        // Reverses letters(): "BB" is one full round of 26, plus 1 for the offset of B, plus 1, so
        // 28.
        return int(text.size() - 1) * 26 + (letter.unicode() - u'A') + 1;
    }
    }
    return std::nullopt;
}

std::vector<std::pair<int, int>> PageLabels::_pagesPrinted(const QString& label, int pageCount,
                                                           Qt::CaseSensitivity sensitivity) const {
    // Range by range, from the number the label writes, not page by page: a page field asks
    // this on every keystroke, and documents have thousands of pages.
    std::vector<std::pair<int, int>> found;
    for (std::size_t i = 0; i < _ranges.size(); ++i) {
        const PageLabelRange& range = _ranges[i];
        // A range runs to the page before the next one starts, and no further than the document.
        // One that starts past the last page is skipped below, so every run returned has first <=
        // last.
        const int last =
            i + 1 < _ranges.size() ? std::min(pageCount, _ranges[i + 1].firstPage - 1) : pageCount;
        if (range.firstPage > last || !label.startsWith(range.prefix, sensitivity)) {
            continue;
        }
        const QString rest = label.mid(range.prefix.size());
        if (range.style == Style::none) {
            // Every page of the range prints the prefix alone.
            if (rest.isEmpty()) {
                found.emplace_back(range.firstPage, last);
            }
            continue;
        }
        // What follows the prefix must be a number the range can reach, so one below firstNumber
        // matches no page of it.
        const std::optional<int> number = numberOf(range.style, rest);
        // The label is the one written for that number, so "iiii" is not page 4.
        if (!number || *number < range.firstNumber ||
            numberText(range.style, *number).compare(rest, sensitivity) != 0) {
            continue;
        }
        // The reverse of the sum in labelOf: with first page 9 and first number 1, the number 4 is
        // on page 12. The wider type holds a sum too large for an int until it is compared with
        // the last page.
        const long long page =
            static_cast<long long>(range.firstPage) + (*number - range.firstNumber);
        if (page <= last) {
            found.emplace_back(int(page), int(page));
        }
    }
    return found;
}

std::optional<int> PageLabels::pageOf(const QString& label, int pageCount, std::optional<int> near,
                                      int* pages) const {
    // Case is ignored only when no page matches exactly, so a document that prints both "a" and
    // "A" keeps them apart.
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        const std::vector<std::pair<int, int>> found = _pagesPrinted(label, pageCount, sensitivity);
        if (found.empty()) {
            continue;
        }
        // Without `near` this first page is the answer.
        int best = found.front().first;
        long long total = 0;
        for (const auto& [first, last] : found) {
            total += last - first + 1;
            if (near) {
                // The nearest page within a run is `near` itself or the closer end. Only a
                // strictly smaller distance replaces the best, so a tie keeps the earlier page:
                // with `near` 10 and matches on 3 and 17, the result is 3.
                const int here = std::clamp(*near, first, last);
                if (std::abs(static_cast<long long>(here) - *near) <
                    std::abs(static_cast<long long>(best) - *near)) {
                    best = here;
                }
            }
        }
        if (pages != nullptr) {
            *pages = int(std::min<long long>(total, std::numeric_limits<int>::max()));
        }
        return best;
    }
    if (pages != nullptr) {
        *pages = 0;
    }
    return std::nullopt;
}

std::vector<int> PageLabels::pagesOf(const QString& label, int pageCount, int most) const {
    std::vector<int> pages;
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const auto& [first, last] : _pagesPrinted(label, pageCount, sensitivity)) {
            // The runs come in page order, so when the limit cuts the list, the lowest pages are
            // the ones kept.
            for (int page = first; page <= last && int(pages.size()) < most; ++page) {
                pages.push_back(page);
            }
        }
        // Stops after the exact matches, so that pages differing in case are not mixed in and the
        // same pages are not added twice.
        if (!pages.empty()) {
            break;
        }
    }
    std::sort(pages.begin(), pages.end());
    return pages;
}

PageLabels::Typed PageLabels::typed(const QString& text, int pageCount, bool printed,
                                    std::optional<int> near) const {
    // A blank field gives no page but is not unknown either, which sets it apart from a label that
    // matches nothing.
    if (PageNumber::isBlank(text)) {
        return {};
    }
    const std::optional<int> number = PageNumber::parse(text);
    // Without labels the parsed number is the whole answer, and text that is no number gives no
    // page without being marked unknown. The number is not compared with pageCount here.
    if (empty() || (number && !printed)) {
        return {number, false};
    }
    int pages = 0;
    // A number looked up as a printed one is written out again in plain decimal, so it is compared
    // in the form numberText gives; other text only loses the spaces around it.
    const std::optional<int> page =
        pageOf(number ? QString::number(*number) : text.trimmed(), pageCount, near, &pages);
    return page ? Typed{page, false, pages} : Typed{std::nullopt, true};
}

QString PageLabels::shownBeside(const PageLabels* labels, int page) {
    if (labels == nullptr || labels->empty()) {
        return {};
    }
    const std::optional<QString> label = labels->labelOf(page);
    // Page 17 labelled "17" gives an empty text, while the same page labelled "xv" gives "xv".
    return label && *label != QString::number(page) ? *label : QString();
}

const char* PageLabels::styleName(Style style) {
    for (const auto& [known, name] : kStyleNames) {
        if (known == style) {
            return name;
        }
    }
    // Every style is in the table, so only a value outside the enum gets here.
    return "decimal";
}

Json PageLabels::toJson() const {
    Json array = Json::array();
    for (const auto& range : _ranges) {
        // All four fields are written even at their defaults; fromJsonStrict would refuse a range
        // without its style.
        array.push_back({{"firstPage", range.firstPage},
                         {"style", styleName(range.style)},
                         {"prefix", range.prefix.toStdString()},
                         {"firstNumber", range.firstNumber}});
    }
    return array;
}

PageLabels PageLabels::fromJson(const Json& array) {
    return _fromJson(array, nullptr);
}

PageLabels PageLabels::fromJsonStrict(const Json& array, std::vector<std::string>& said) {
    return _fromJson(array, &said);
}

// `said` also selects the mode: null is the lenient reading, anything else the strict one with its
// extra checks.
PageLabels PageLabels::_fromJson(const Json& array, std::vector<std::string>* said) {
    if (!array.is_array()) {
        throw TypeError("\"pageLabels\" must be an array, not " + JsonFields::typeName(array));
    }
    const std::string styles = "none, decimal, upperRoman, lowerRoman, upperLetters, "
                               "lowerLetters";
    std::vector<PageLabelRange> ranges;
    std::set<int> firstPages;
    bool inOrder = true;
    for (const Json& item : array) {
        if (!item.is_object()) {
            throw TypeError("a page label range must be an object, not " +
                            JsonFields::typeName(item));
        }
        const JsonFields fields(item, "a page label range's");
        PageLabelRange range;
        // A missing first page becomes 0 and so fails the check below; there is no default for it.
        range.firstPage = fields.integer("firstPage").value_or(0);
        if (range.firstPage < 1) {
            throw std::invalid_argument("a page label range's \"firstPage\" must be 1 or more");
        }
        const std::optional<QString> givenStyle = fields.string("style");
        // A PDF's range without a style has no number, and a person may mean either.
        if (said != nullptr && !givenStyle) {
            throw std::invalid_argument("a page label range's \"style\" must be given: one of " +
                                        styles);
        }
        const QString style = givenStyle.value_or(QStringLiteral("decimal"));
        const auto known = std::find_if(kStyleNames.begin(), kStyleNames.end(), [&](const auto& s) {
            return style == QLatin1String(s.second);
        });
        if (known == kStyleNames.end()) {
            throw std::invalid_argument("a page label range's \"style\" must be one of " + styles +
                                        ", not \"" + style.toStdString() + "\"");
        }
        range.style = known->first;
        range.prefix = fields.string("prefix").value_or(QString());
        range.firstNumber = fields.integer("firstNumber").value_or(1);
        if (range.firstNumber < 1) {
            throw std::invalid_argument("a page label range's \"firstNumber\" must be 1 or more");
        }
        if (said != nullptr) {
            // The constructor would keep only the later of two such ranges, so the strict reading
            // has to refuse them before it gets there.
            if (!firstPages.insert(range.firstPage).second) {
                throw std::invalid_argument("two page label ranges start on page " +
                                            std::to_string(range.firstPage));
            }
            // Compares with the range added before, so this must come ahead of the push_back
            // below.
            inOrder = inOrder && (ranges.empty() || ranges.back().firstPage < range.firstPage);
        }
        ranges.push_back(std::move(range));
    }
    // Order is no error, as the constructor sorts the ranges anyway. It is mentioned once, however
    // many are out of place.
    if (said != nullptr && !inOrder) {
        said->emplace_back("The ranges of printed page numbers were not in page order and are "
                           "written in page order");
    }
    return PageLabels(std::move(ranges));
}

} // namespace quirewell
