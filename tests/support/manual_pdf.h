#pragma once

#include <QByteArray>

namespace quirewell::testing {

// A PDF shaped like a big typeset manual, the shape that costs a reader most: a balanced page
// tree, a page of text and many links per page, and bookmarks whose destinations are names defined
// in a /Names tree with dictionary values. Packed as such manuals are, with everything that is not
// a stream in object streams of 100 objects.
struct ManualShape {
    int pages = 2'500;
    int bookmarks = 1'500; // chapters of nine sections each, the last chapter maybe shorter
    int kidsPerNode = 6;   // of the page tree
    int linesPerPage = 40;
    int linksPerPage = 10; // link annotations, each an object
    bool objectStreams = true;
    // Each bookmark's title also set on its page as a heading, in bold above the page's text: a
    // chapter at 18 pt, a section at 13 pt.
    bool headings = false;
};

QByteArray manualPdf(const ManualShape& shape = {});

// A small one for tests: 40 pages under nodes of three, 30 bookmarks, bookmark n on page
// floor(n * 40 / 30) + 1.
ManualShape smallManual(bool objectStreams = true);

} // namespace quirewell::testing
