#pragma once

#include "model/heading_outline.h"

#include <QByteArray>

#include <atomic>
#include <string>

namespace quirewell {

// A document's headings, read from all its pages with their fonts on every core. It takes a
// while on a big document: keep it off the window's thread.
class DocumentHeadings {
public:
    // `pagesRead`, when given, counts the pages read so far (of `pageCount()` pages); once
    // `cancelled` is set, reading stops within a page and nothing is found. Throws
    // std::runtime_error when the text cannot be read.
    static HeadingOutline::Found find(const QByteArray& pdf, const std::string& password,
                                      const std::atomic<bool>* cancelled = nullptr,
                                      std::atomic<int>* pagesRead = nullptr);
};

} // namespace quirewell
