/*
 * Static functions turn a draft change into a shape, and a shape into its colour, row fill and
 * word; an instance then paints whatever shape and colour it was last given. The two are set
 * separately, so a caller that changes the shape must also set the matching colorOf. Callers place
 * and measure the inner square, while the widget itself is larger by the bleed.
 */
#include "ui/outline/change_marker.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quirewell {

ChangeMarker::ChangeMarker(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // 18 + 2 * 2 = 22 pixels a side. A 3 pixel pen reaches 1.5 pixels past a line's end, which
    // fits in the bleed of 2.
    setFixedSize(side + 2 * bleed, side + 2 * bleed);
}

// Never gives `below`: that depends on other items, so the caller has to choose it.
ChangeMarker::Shape ChangeMarker::shapeOf(const DraftNodeChange& change) {
    switch (change.type()) {
    case DraftChangeType::added:
        return Shape::added;
    case DraftChangeType::moved:
        // A move hides the modification in type(), so it is asked for separately.
        return change.isModified() ? Shape::movedModified : Shape::moved;
    case DraftChangeType::modified:
    // A removed item shares the dot of a modified one.
    case DraftChangeType::removed:
        break;
    }
    return Shape::modified;
}

QColor ChangeMarker::colorOf(Shape shape) {
    switch (shape) {
    case Shape::added:
        return QColor(0x2E, 0x7D, 0x4F); // green
    case Shape::moved:
    case Shape::movedModified:
        return QColor(0x2F, 0x5E, 0x9E); // blue
    case Shape::modified:
    case Shape::below:
        break;
    }
    // `modified` and `below` share this colour and differ by shape and by fill.
    return Theme::scheme().tertiary;
}

QColor ChangeMarker::fillOf(Shape shape) {
    switch (shape) {
    case Shape::added:
        return QColor(0xDD, 0xF3, 0xE4);
    case Shape::moved:
    case Shape::movedModified:
        return QColor(0xDE, 0xE9, 0xF7);
    case Shape::modified:
        return Theme::scheme().tertiaryContainer;
    case Shape::below:
        break;
    }
    return Qt::transparent;
}

QString ChangeMarker::nameOf(Shape shape) {
    switch (shape) {
    case Shape::added:
        return tr("added");
    case Shape::modified:
        return tr("modified");
    case Shape::moved:
        return tr("moved");
    case Shape::movedModified:
        return tr("moved and modified");
    case Shape::below:
        break;
    }
    return tr("changed below");
}

void ChangeMarker::setColor(const QColor& color) {
    if (_color != color) {
        _color = color;
        update();
    }
}

void ChangeMarker::setShape(Shape shape) {
    if (_shape != shape) {
        _shape = shape;
        update();
    }
}

void ChangeMarker::moveSquareTo(QPoint topLeft) {
    // For (100, 10) the widget goes to (98, 8), and square() gives back (100, 10) with a size of
    // 18 by 18.
    move(topLeft - QPoint(bleed, bleed));
}

QRect ChangeMarker::square() const {
    return {pos() + QPoint(bleed, bleed), QSize(side, side)};
}

void ChangeMarker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // In widget coordinates the square runs from 2 to 20, with its middle at 11.
    const double b = bleed;
    const double mid = b + side / 2.0;
    // Drawn without a pen, so the radius is the exact extent; restoring brings back the stroke pen
    // and the empty brush.
    const auto dot = [&](QPointF centre, double radius) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(centre, radius, radius);
        p.restore();
    };
    switch (_shape) {
    case Shape::below:
        p.drawLine(QPointF(b + side, b), QPointF(b, b + side));
        break;
    case Shape::added:
        p.drawLine(QPointF(mid, b + 2), QPointF(mid, b + side - 2));
        p.drawLine(QPointF(b + 2, mid), QPointF(b + side - 2, mid));
        break;
    case Shape::modified:
        dot(QPointF(mid, mid), 5);
        break;
    case Shape::moved:
    case Shape::movedModified: {
        // An up-and-down arrow, at the left of the square when the dot shares it.
        const double x = _shape == Shape::moved ? mid : b + 5;
        p.drawLine(QPointF(x, b + 2), QPointF(x, b + side - 2));
        // The second moveTo starts a new subpath, so no line joins the two heads. Being one path
        // per head rather than loose lines, the tips get the pen's round join.
        QPainterPath heads;
        heads.moveTo(x - 4, b + 6);
        heads.lineTo(x, b + 2);
        heads.lineTo(x + 4, b + 6);
        heads.moveTo(x - 4, b + side - 6);
        heads.lineTo(x, b + side - 2);
        heads.lineTo(x + 4, b + side - 6);
        p.drawPath(heads);
        if (_shape == Shape::movedModified) {
            // The arrow is centred at 7 with heads from 3 to 11; the dot, centred at 16, starts at
            // 12.5 and so stays beside them.
            dot(QPointF(b + side - 4, mid), 3.5);
        }
        break;
    }
    }
}

} // namespace quirewell
