#pragma once

#include <QColor>
#include <QWidget>

namespace quirewell {

// The small mark on a row whose item is unchanged but has a changed item somewhere below it:
// one line from the top-right to the bottom-left corner of its square. Clicks pass through it
// to the row.
class DiagonalChangeMarker : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 18;
    static constexpr double lineWidth = 3;
    // The widget reaches this far beyond the square on each side, so the round ends are whole.
    static constexpr int bleed = 2;

    explicit DiagonalChangeMarker(QWidget* parent = nullptr);

    // Asks for a repaint only when the colour differs from the one drawn.
    void setColor(const QColor& color);
    const QColor& color() const { return _color; }
    // Places the square with its top-left corner at the point of the parent.
    void moveSquareTo(QPoint topLeft);
    // The square the line spans, in the parent's coordinates.
    QRect square() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _color;
};

} // namespace quirewell
