#include "ui/outline/outlined_field.h"

#include "ui/theme.h"

#include <QPainter>

namespace quirewell {

namespace {

constexpr int labelHeight = 12; // the box starts half way down the label
constexpr int boxTop = labelHeight / 2;

QFont labelFont(QFont font) {
    font.setPixelSize(10);
    return font;
}

} // namespace

OutlinedField::OutlinedField(const QString& label, QWidget* parent)
    : QLineEdit(parent), _label(label) {
    setAccessibleName(label);
    setFrame(false);
    setTextMargins(8, boxTop, 8, 0);
}

void OutlinedField::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& c = Theme::scheme();
        const bool focused = hasFocus();
        const QRectF box = QRectF(rect()).adjusted(0.5, boxTop + 0.5, -0.5, -0.5);
        p.setPen(QPen(focused ? c.primary : QColor(0xC4, 0xCB, 0xC9), focused ? 2 : 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box.adjusted(focused ? 0.5 : 0, focused ? 0.5 : 0, focused ? -0.5 : 0,
                                       focused ? -0.5 : 0),
                          6, 6);
        const QFont font = labelFont(this->font());
        const QFontMetrics metrics(font);
        const QRect gap(7, 0, metrics.horizontalAdvance(_label) + 6, labelHeight);
        // The label breaks the border; above the border it lies on whatever the row is
        // filled with, so only the part from the border down is the field's white.
        p.fillRect(QRect(gap.left(), boxTop - 1, gap.width(), labelHeight - boxTop + 1),
                   Qt::white);
        p.setFont(font);
        p.setPen(focused ? c.primary : c.secondary);
        p.drawText(gap, Qt::AlignCenter, _label);
    }
    QLineEdit::paintEvent(event);
}

} // namespace quirewell
