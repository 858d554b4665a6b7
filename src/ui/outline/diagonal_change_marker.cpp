/*
 * Paints a single diagonal stroke inside a widget that is 22 pixels a side around a square of 18.
 * Placing and reading back the square apply the same bleed in opposite directions, so the two
 * agree.
 */
#include "ui/outline/diagonal_change_marker.h"

#include <QPainter>

namespace quirewell {

DiagonalChangeMarker::DiagonalChangeMarker(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side + 2 * bleed, side + 2 * bleed);
}

void DiagonalChangeMarker::setColor(const QColor& color) {
    if (_color != color) {
        _color = color;
        update();
    }
}

void DiagonalChangeMarker::moveSquareTo(QPoint topLeft) {
    move(topLeft - QPoint(bleed, bleed));
}

QRect DiagonalChangeMarker::square() const {
    return {pos() + QPoint(bleed, bleed), QSize(side, side)};
}

void DiagonalChangeMarker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(_color, lineWidth, Qt::SolidLine, Qt::RoundCap));
    // From (20, 2) to (2, 20); the round caps add 1.5 pixels, within the bleed.
    p.drawLine(QPointF(bleed + side, bleed), QPointF(bleed, bleed + side));
}

} // namespace quirewell
