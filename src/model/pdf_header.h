#pragma once

#include <QByteArray>

namespace quirewell {

// The mark a PDF begins with, which readers look for within the first kilobyte: some files
// carry a few bytes of something else before it.
class PdfHeader {
public:
    static bool foundIn(const QByteArray& bytes) { return bytes.left(1024).contains("%PDF-"); }
};

} // namespace quirewell
