#pragma once

#include "model/outline_item.h"
#include "model/text_layout.h"

#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace quirewell {

// An outline suggested from a document's headings: the lines set apart from its body text (larger,
// bolder, numbered, with space above), grouped into heading styles, each style a level.
//
// Pages are read one at a time into `HeadingOutline::Page` (only what the finder needs, so a
// big document's words need not stay in memory), then `find` looks over them all.
class HeadingOutline {
public:
    // A line of a page as the finder sees it: its text and the style most of its letters have.
    struct Line {
        QString text;
        QRectF box; // points from the page's top left
        int column = 0;
        QString font;
        double size = 0;
        bool bold = false;
        bool italic = false;
        double styleShare = 1;            // of the line's letters, those in that style
        std::optional<double> spaceAbove; // to the line above in its column, if any
        std::optional<double> spaceBelow; // to the line below in its column, if any
    };
    struct Page {
        int page = 0; // 1-based
        double height = 0;
        std::vector<Line> lines;
        bool listing = false; // a contents or index page: most lines end in a page number
        // Letters in each size (tenths of a point), and in each font.
        std::map<int, int> lettersBySize;
        std::map<int, int> proseBySize; // not in a monospaced or symbol font
        std::map<QString, int> lettersByFont;
        std::map<QString, int> lettersBold;
    };
    static Page summarise(const PageText& text);

    // Headings of one kind: one font, size and weight, numbered alike.
    struct Style {
        QString font;
        double size = 0;
        bool bold = false;
        bool italic = false;
        // The depth of its numbering: 1 for "4" or "Chapter 4", 2 for "2.3" or "A.1"; 0 for a
        // "Part"; -1 for none.
        int numbering = -1;
        int count = 0;
        QString sample;
        int level = 1; // 1 the top
        bool on = true;

        // "Bold 14.3 pt, numbered 1.1" as the window names it.
        QString describe() const;
    };
    struct Heading {
        QString title;
        int page = 1;
        double top = 0; // in PDF user space: from the page's bottom
        int style = 0;  // into `styles`
    };
    struct Found {
        std::vector<Style> styles;     // most prominent first
        std::vector<Heading> headings; // in reading order
        double bodySize = 0;
    };
    static Found find(const std::vector<Page>& pages);

    // The tree the styles give: each heading of a style that is on at its style's level, under
    // the heading before it of a higher level; at its line on its page.
    static OutlineList build(const Found& found);
    // How many headings the styles that are on give.
    static int countOn(const Found& found);
    // Style `from`'s headings become `into`'s; `from` is gone.
    static void merge(Found& found, int from, int into);
};

// How a suggested outline agrees with the bookmarks a document has, as the structure-detection
// shared tasks score it: an item matches a bookmark when their titles (numbering, case,
// punctuation and spaces aside) and pages agree, one to one; its level is right when it stands
// at the bookmark's depth. A single top bookmark over all the others that no item matches (the
// document's title) is left out, its children taking its place.
struct HeadingScore {
    struct Counts {
        int suggested = 0;
        int reference = 0;
        int matched = 0;
        int levelOk = 0;
        Counts& operator+=(const Counts& other);
        double precision() const;
        double recall() const;
        double f1() const;
        double levelAccuracy() const;
    };
    Counts all;
    Counts top; // the first two levels of both alone: levels wrong there are items missed
    // Of the bookmarks of the first two levels that match an item at any level, those it matches
    // at their own level.
    int topMatched = 0;
    int topLevelOk = 0;
    double topLevelAccuracy() const;

    static HeadingScore score(const OutlineList& reference, const OutlineList& suggested);
    // The key titles match by.
    static QString normalised(const QString& title);
};

} // namespace quirewell
