#pragma once

#include "model/draft_change_set.h"

#include <QColor>
#include <QWidget>

namespace quirewell {

// The small mark in a row's top-right corner that says how its item changed, by shape as well
// as by colour, so that it reads without colour: a plus for an added item, a dot for a modified
// one, an up-and-down arrow for a moved one (with the dot when also modified), and one line from
// the top-right to the bottom-left corner for an unchanged item with a change below it. Clicks
// pass through it to the row.
class ChangeMarker : public QWidget {
    Q_OBJECT
public:
    enum class Shape { below, added, modified, moved, movedModified };

    static constexpr int side = 18;
    static constexpr double lineWidth = 3;
    // The widget reaches this far beyond the square on each side, so the round ends are whole.
    static constexpr int bleed = 2;

    explicit ChangeMarker(QWidget* parent = nullptr);

    static Shape shapeOf(const DraftNodeChange& change);
    // The marker's colour, also the border of a row changed so.
    static QColor colorOf(Shape shape);
    // The fill of a row changed so; none for `below`, whose row is unchanged.
    static QColor fillOf(Shape shape);
    // "added", "modified", "moved", "moved and modified", "changed below".
    static QString nameOf(Shape shape);

    // Ask for a repaint only when they differ from the ones drawn.
    void setColor(const QColor& color);
    const QColor& color() const { return _color; }
    void setShape(Shape shape);
    Shape shape() const { return _shape; }
    // Places the square with its top-left corner at the point of the parent.
    void moveSquareTo(QPoint topLeft);
    // The square the mark spans, in the parent's coordinates.
    QRect square() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
    Shape _shape = Shape::below;
};

} // namespace quirewell
