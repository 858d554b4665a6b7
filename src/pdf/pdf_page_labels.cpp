/*
 * Converts between the catalog's /PageLabels number tree and the PageLabels model. Both directions
 * shift between the tree's 0-based page indices and the model's 1-based firstPage, and share one
 * table of style names. Reading keeps what it can of a damaged tree and sums up the loss in a
 * single warning. Writing puts one flat /Nums array in place of the old tree and returns sentences
 * about ranges it left out or pages it had to number itself.
 */
#include "pdf/pdf_page_labels.h"

#include "model/readable_text.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_text_string.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNumberTreeObjectHelper.hh>

#include <array>
#include <limits>
#include <vector>

namespace quirewell {

namespace {

using Style = PageLabelRange::Style;

// The PDF's name of each style but none, which is written as no /S at all.
constexpr std::array<std::pair<Style, const char*>, 5> kStyleNames = {{
    {Style::decimal, "/D"},
    {Style::upperRoman, "/R"},
    {Style::lowerRoman, "/r"},
    {Style::upperLetters, "/A"},
    {Style::lowerLetters, "/a"},
}};

// The comparison is case-sensitive, which is what separates /R from /r and /A from /a. A missing
// or unknown style becomes none and is not counted as damage.
Style styleOf(QPDFObjectHandle style) {
    if (!style.isName()) {
        return Style::none;
    }
    const std::string name = style.getName();
    for (const auto& [known, pdfName] : kStyleNames) {
        if (name == pdfName) {
            return known;
        }
    }
    return Style::none;
}

} // namespace

PdfPageLabels::Result PdfPageLabels::read(PdfDocument& document) {
    Result result;
    QPDF& pdf = document.qpdf();
    QPDFObjectHandle tree = pdf.getRoot().getKey("/PageLabels");
    // No tree is a normal state: the result stays at its defaults, without a warning.
    if (tree.isNull()) {
        return result;
    }
    const int pageCount = document.pageCount();
    std::vector<PageLabelRange> ranges;
    int unread = 0;
    bool whole = tree.isDictionary();
    if (whole) {
        try {
            // The false turns off qpdf's automatic repair, so reading does not change the
            // document's tree.
            QPDFNumberTreeObjectHelper helper(tree, pdf, false);
            for (auto entry : helper) {
                const long long index = entry.first;
                QPDFObjectHandle label = entry.second;
                // An entry dropped here counts as one unread value, whatever its label holds.
                if (index < 0 || !label.isDictionary()) {
                    ++unread;
                    continue;
                }
                // In a document of 10 pages, index 9 becomes page 10 and index 10 is skipped
                // without counting as damage. The bound also ensures that the index fits the int
                // conversion below.
                if (index >= pageCount) {
                    continue; // for pages the document does not have
                }
                PageLabelRange range;
                range.firstPage = int(index) + 1;
                range.style = styleOf(label.getKey("/S"));
                QPDFObjectHandle prefix = label.getKey("/P");
                if (prefix.isString()) {
                    range.prefix = PdfTextString::decode(prefix.getStringValue());
                } else if (!prefix.isNull()) {
                    // The range is kept without its prefix. A label with both a bad prefix and a
                    // bad start adds two to the count.
                    ++unread;
                }
                QPDFObjectHandle start = label.getKey("/St");
                // The limits are checked on the wide integer before it is narrowed to int.
                // Anything outside them leaves firstNumber at its default.
                if (start.isInteger() && start.getIntValue() >= 1 &&
                    start.getIntValue() <= std::numeric_limits<int>::max()) {
                    range.firstNumber = int(start.getIntValue());
                } else if (!start.isNull()) {
                    ++unread;
                }
                ranges.push_back(std::move(range));
            }
        } catch (const std::exception&) {
            // Ranges gathered before the failure are kept, so the labels may cover only part of
            // the document.
            whole = false;
        }
    }
    result.labels = PageLabels(std::move(ranges));
    // A tree that broke off gets the general message even if single values were bad too, since the
    // count would be incomplete.
    if (!whole) {
        result.warning = "The printed page numbers of this PDF are damaged and were read only in "
                         "part";
    } else if (unread > 0) {
        result.warning = ReadableText::counted(
            unread, "The printed page numbers of this PDF are damaged: 1 value could not be read",
            "The printed page numbers of this PDF are damaged: %1 values could not be read");
    }
    return result;
}

std::vector<std::string> PdfPageLabels::write(QPDF& pdf, const PageLabels& labels, int pageCount) {
    std::vector<std::string> said;
    QPDFObjectHandle catalog = pdf.getRoot();
    std::vector<PageLabelRange> ranges;
    int pastTheEnd = 0;
    for (const PageLabelRange& range : labels.ranges()) {
        // A document with 10 pages keeps a range starting at page 10 and drops one starting at
        // page 11. The dropped ones are only counted, for one sentence covering them all.
        if (range.firstPage <= pageCount) {
            ranges.push_back(range);
        } else {
            ++pastTheEnd; // no page would be numbered by it
        }
    }
    if (pastTheEnd > 0) {
        const std::string last = std::to_string(pageCount);
        said.push_back(
            ReadableText::counted(pastTheEnd,
                                  "1 range of printed page numbers starts after the last page (" +
                                      last + ") and was left out",
                                  "%1 ranges of printed page numbers start after the last page (" +
                                      last + ") and were left out"));
    }
    // Without ranges the key is removed rather than left with an empty tree. The sentence about
    // dropped ranges is still returned.
    if (ranges.empty()) {
        catalog.removeKey("/PageLabels");
        return said;
    }
    QPDFObjectHandle nums = QPDFObjectHandle::newArray();
    // The tree must have the first page. Pages before the first range are numbered as viewers
    // show pages without printed numbers: by their place.
    if (const int before = ranges.front().firstPage - 1; before > 0) {
        // If the first range starts at page 5, before is 4: index 0 gets decimal numbering for
        // pages 1 to 4, and the range itself follows at index 4. This relies on the ranges being
        // in ascending page order, as the keys of a number tree must be.
        nums.appendItem(QPDFObjectHandle::newInteger(0));
        nums.appendItem(QPDFObjectHandle::parse("<< /S /D >>"));
        const std::string pages = std::to_string(before);
        said.push_back(before == 1
                           ? std::string("Page 1 had no printed page number and is "
                                         "numbered 1: a PDF's printed numbers start on "
                                         "its first page")
                           : "Pages 1 to " + pages +
                                 " had no printed page numbers and are numbered 1 to " + pages +
                                 ": a PDF's printed numbers start on its first page");
    }
    for (const PageLabelRange& range : ranges) {
        QPDFObjectHandle label = QPDFObjectHandle::newDictionary();
        // Style none matches no row, so /S is left out and the label consists of its prefix alone.
        for (const auto& [style, pdfName] : kStyleNames) {
            if (style == range.style) {
                label.replaceKey("/S", QPDFObjectHandle::newName(pdfName));
            }
        }
        if (!range.prefix.isEmpty()) {
            label.replaceKey("/P",
                             QPDFObjectHandle::newString(PdfTextString::encode(range.prefix)));
        }
        // A missing /St means 1, so only other starts are written.
        if (range.firstNumber != 1) {
            label.replaceKey("/St", QPDFObjectHandle::newInteger(range.firstNumber));
        }
        nums.appendItem(QPDFObjectHandle::newInteger(range.firstPage - 1));
        nums.appendItem(label);
    }
    QPDFObjectHandle tree = QPDFObjectHandle::newDictionary();
    tree.replaceKey("/Nums", nums);
    // The new root holds all pairs itself, so no child nodes are needed and nothing of the old
    // tree is reused.
    catalog.replaceKey("/PageLabels", pdf.makeIndirectObject(tree));
    return said;
}

} // namespace quirewell
