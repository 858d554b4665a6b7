#pragma once

#include "model/page_labels.h"

#include <optional>
#include <string>
#include <vector>

class QPDF;

namespace quirewell {

class PdfDocument;

// The printed page numbers of a document: the catalog's /PageLabels, a number tree from 0-based
// page indices to label dictionaries (/S style, /P prefix, /St first number).
class PdfPageLabels {
public:
    struct Result {
        PageLabels labels;
        // Said when the tree or a range of it could not be read; what could be is kept.
        std::optional<std::string> warning;
    };
    // Reads without repairing anything, so that a document written back keeps its tree as it is.
    static Result read(PdfDocument& document);
    // Replaces the catalog's /PageLabels with a number tree of the ranges; none removes it.
    // Ranges that start after the last page are left out, and pages before the first range
    // numbered by their place, as the tree must start on the first page; what is written so
    // is said, a sentence each.
    static std::vector<std::string> write(QPDF& pdf, const PageLabels& labels, int pageCount);
};

} // namespace quirewell
