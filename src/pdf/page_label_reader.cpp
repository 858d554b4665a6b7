/*
 * Turns the /PageLabels number tree of the catalog into page ranges with a style, a prefix and a
 * first number. Bad values are counted and passed over, while an exception during the walk ends it
 * and keeps the ranges gathered before it. Either way the result holds whatever labels were read,
 * with at most one warning beside them.
 */
#include "pdf/page_label_reader.h"

#include "pdf/pdf_document.h"
#include "pdf/pdf_text_string.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNumberTreeObjectHelper.hh>

#include <limits>
#include <vector>

namespace quirewell {

namespace {

using Style = PageLabelRange::Style;

// Case decides here: /R gives upper Roman, /r lower. A missing or unknown /S gives no style and is
// not counted as unread.
Style styleOf(QPDFObjectHandle style) {
    if (!style.isName()) {
        return Style::none;
    }
    const std::string name = style.getName();
    if (name == "/D") {
        return Style::decimal;
    }
    if (name == "/R") {
        return Style::upperRoman;
    }
    if (name == "/r") {
        return Style::lowerRoman;
    }
    if (name == "/A") {
        return Style::upperLetters;
    }
    if (name == "/a") {
        return Style::lowerLetters;
    }
    return Style::none;
}

} // namespace

PageLabelReader::Result PageLabelReader::read(PdfDocument& document) {
    Result result;
    QPDF& pdf = document.qpdf();
    QPDFObjectHandle tree = pdf.getRoot().getKey("/PageLabels");
    if (tree.isNull()) {
        return result;
    }
    const int pageCount = document.pageCount();
    std::vector<PageLabelRange> ranges;
    int unread = 0;
    bool whole = tree.isDictionary();
    if (whole) {
        try {
            // The false turns off qpdf's own repair of the tree, so reading labels does not
            // rewrite it.
            QPDFNumberTreeObjectHelper helper(tree, pdf, false);
            for (auto entry : helper) {
                const long long index = entry.first;
                QPDFObjectHandle label = entry.second;
                if (index < 0 || !label.isDictionary()) {
                    ++unread;
                    continue;
                }
                if (index >= pageCount) {
                    continue; // for pages the document does not have
                }
                PageLabelRange range;
                // Tree keys are 0-based and ranges 1-based: key 4 starts at page 5. The checks
                // above keep the cast within int.
                range.firstPage = int(index) + 1;
                range.style = styleOf(label.getKey("/S"));
                QPDFObjectHandle prefix = label.getKey("/P");
                if (prefix.isString()) {
                    range.prefix = PdfTextString::decode(prefix.getStringValue());
                } else if (!prefix.isNull()) {
                    ++unread;
                }
                QPDFObjectHandle start = label.getKey("/St");
                // A /St outside 1 to the int maximum, such as 0, leaves firstNumber at its default
                // and the range is still kept. One entry can add two to the count, for a bad /P
                // and a bad /St.
                if (start.isInteger() && start.getIntValue() >= 1 &&
                    start.getIntValue() <= std::numeric_limits<int>::max()) {
                    range.firstNumber = int(start.getIntValue());
                } else if (!start.isNull()) {
                    ++unread;
                }
                ranges.push_back(std::move(range));
            }
        } catch (const std::exception&) {
            whole = false;
        }
    }
    result.labels = PageLabels(std::move(ranges));
    // A broken walk outranks the count, which would cover only the entries reached.
    if (!whole) {
        result.warning = "The printed page numbers of this PDF are damaged and were read only in "
                         "part";
    } else if (unread > 0) {
        result.warning =
            "The printed page numbers of this PDF are damaged: " + std::to_string(unread) +
            (unread == 1 ? " value" : " values") + " could not be read";
    }
    return result;
}

} // namespace quirewell
