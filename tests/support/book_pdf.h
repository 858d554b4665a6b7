#pragma once

#include <QByteArray>

namespace quirewell::testing {

// A book whose outline is chapters of sections of subsections, each bookmark to a page of its
// own in turn (explicit destinations), on blank pages: the shape of reference works and
// generated manuals with big outlines.
struct BookShape {
    int pages = 5'000;
    int chapters = 400;
    int sections = 7;    // in each chapter
    int subsections = 6; // in each section
    bool objectStreams = false;

    int bookmarks() const { return chapters * (1 + sections * (1 + subsections)); }
};

// 2,000 chapters of 9 sections of 10 subsections over 2,000 pages, packed in object streams:
// 200,000 bookmarks; `chapters` 100 gives 10,000.
BookShape bigOutline(int chapters = 2'000);

QByteArray bookPdf(const BookShape& shape);

} // namespace quirewell::testing
