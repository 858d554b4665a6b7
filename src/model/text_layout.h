#pragma once

#include <QRectF>
#include <QString>

#include <vector>

namespace quirewell {

// A word as it stands on a page: its box in points from the page's top left, and its font.
struct TextWord {
    QString text;
    QRectF box;
    QString font; // without a subset's "ABCDEF+" prefix; empty when not asked for
    double size = 0;
    bool bold = false;
    bool italic = false;
    bool spaceAfter = true;
};

// The words of one line of one column, left to right.
struct TextLine {
    std::vector<TextWord> words;
    QRectF box;
    int column = 0; // 0 for the left or only one

    QString text() const;
};

// A page's lines in reading order: column by column, top to bottom.
struct PageText {
    int page = 0; // 1-based
    double width = 0;
    double height = 0;
    int columns = 1;
    std::vector<TextLine> lines;
};

// Puts a page's words into lines and columns. Whatever a library gives as reading order, a
// table of contents can come apart from it (its page numbers read as a block of their own), so
// lines are made from the words' places alone.
class TextLayout {
public:
    static PageText arrange(std::vector<TextWord> words, double width, double height);
    // Bold and italic as a font's name tells them ("Helvetica-BoldOblique", "CMBX10").
    static void styleFromFont(TextWord& word);
};

} // namespace quirewell
