#pragma once

#include "model/outline_item.h"

#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quirewell {

// One range of a document's printed page numbers: from its first page on, until the next range
// starts, pages are labelled prefix + the number in the style, counting from firstNumber.
struct PageLabelRange {
    enum class Style { none, decimal, upperRoman, lowerRoman, upperLetters, lowerLetters };

    int firstPage = 1; // a PDF page number, 1-based
    Style style = Style::decimal;
    QString prefix;
    int firstNumber = 1;

    bool operator==(const PageLabelRange&) const = default;
};

// How a document's pages are numbered in print (the catalog's /PageLabels), as ranges sorted by
// their first page. A page before the first range has no label.
class PageLabels {
public:
    PageLabels() = default;
    // Sorted by first page; of two ranges on one page, the later one given wins.
    explicit PageLabels(std::vector<PageLabelRange> ranges);

    bool empty() const { return _ranges.empty(); }
    const std::vector<PageLabelRange>& ranges() const { return _ranges; }

    // The label of a PDF page (1-based), or none when no range covers it.
    std::optional<QString> labelOf(int page) const;
    // A page of 1..pageCount labelled so: as the label is written, else ignoring case. Where
    // several are (a cover and a first chapter both printed "1"), the one nearest `near`, else
    // the first; `pages`, when given, is set to how many there are.
    std::optional<int> pageOf(const QString& label, int pageCount,
                              std::optional<int> near = std::nullopt, int* pages = nullptr) const;

    // Every page of 1..pageCount labelled so (as written, else ignoring case), in order, up to
    // `most` of them.
    std::vector<int> pagesOf(const QString& label, int pageCount, int most = 64) const;

    // What text typed in a page field gives: a number is that page (with `printed`, the page
    // printed so), other text the page with that label, nearest `near` where several are. A
    // label no page has gives `unknown`, and the page is to stay as it was; without labels,
    // such text is no page.
    struct Typed {
        std::optional<int> page;
        bool unknown = false;
        int printedOn = 0; // for a label: how many pages print it
    };
    Typed typed(const QString& text, int pageCount, bool printed = false,
                std::optional<int> near = std::nullopt) const;

    // The label shown beside a page number: empty when there is none or it reads as the number.
    static QString shownBeside(const PageLabels* labels, int page);

    // The number a text writes in a style, ignoring case ("iv" and "IV" are 4, "BB" is 28);
    // none when it writes none.
    static std::optional<int> numberOf(PageLabelRange::Style style, const QString& text);

    // A number written in a style: 4 as "iv", 28 as "BB"; empty for Style::none. Numbers below 1
    // are written in decimal, and roman numerals past 3999 repeat "M" for each thousand.
    static QString numberText(PageLabelRange::Style style, int number);

    // [{"firstPage": 1, "style": "lowerRoman", "prefix": "", "firstNumber": 1}, ...]
    Json toJson() const;
    // Strict: throws TypeError for a value of the wrong type and std::invalid_argument for a
    // style it does not know or a first page or number below 1.
    static PageLabels fromJson(const Json& array);
    // For ranges a person wrote: also refuses a range without a style and two ranges on one
    // page, and says in `said` what is written otherwise than given (ranges out of order).
    static PageLabels fromJsonStrict(const Json& array, std::vector<std::string>& said);

    static const char* styleName(PageLabelRange::Style style);

    bool operator==(const PageLabels&) const = default;

private:
    static PageLabels _fromJson(const Json& array, std::vector<std::string>* said);
    // The pages printed so, as runs of first and last page, in page order.
    std::vector<std::pair<int, int>> _pagesPrinted(const QString& label, int pageCount,
                                                   Qt::CaseSensitivity sensitivity) const;

    std::vector<PageLabelRange> _ranges;
};

} // namespace quirewell
