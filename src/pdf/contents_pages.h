#pragma once

#include "model/contents_layout.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <utility>

namespace quirewell {

// A PDF's printed table of contents, read from its pages as they are laid out: the window and
// the command line find and read it alike. Both read on every core and take a while on a big
// document: keep them off the window's thread.
class ContentsPages {
public:
    // The run of pages near the front that reads as contents, 1-based; none where none does.
    static std::optional<std::pair<int, int>> find(const QByteArray& pdf,
                                                   const std::string& password, int pageCount);
    // PDF pages `from` to `to`, 1-based, read as contents.
    static ContentsLayout::Read read(const QByteArray& pdf, const std::string& password, int from,
                                     int to);
};

} // namespace quirewell
