#include "ui/outline/outlined_field.h"

#include "ui/theme.h"

#include <QPainter>

#include <algorithm>

namespace quirewell {

namespace {

constexpr int labelHeight = 12; // the box starts half way down the label
constexpr int boxTop = labelHeight / 2;

QFont labelFont(QFont font) {
    font.setPixelSize(10);
    // The field's text may be set as a PDF reader shows it; its label is not.
    font.setBold(false);
    font.setItalic(false);
    return font;
}

} // namespace

OutlinedField::OutlinedField(const QString& label, QWidget* parent)
    : QLineEdit(parent), _label(label) {
    setAccessibleName(label);
    setFrame(false);
    setTextMargins(8, boxTop, 8, 0);
}

void OutlinedField::setWarning(const QString& label, const QString& text) {
    if (_warning == text && _warningLabel == label) {
        return;
    }
    _warningLabel = label;
    _warning = text;
    setToolTip(text);
    update();
}

void OutlinedField::setAside(const QString& text) {
    if (_aside == text) {
        return;
    }
    _aside = text;
    const QMargins margins = textMargins();
    const int room = _aside.isEmpty() ? 0 : fontMetrics().horizontalAdvance(_aside) + asideGap;
    setTextMargins(margins.left(), margins.top(), room, margins.bottom());
    update();
}

int OutlinedField::fittingWidth(const QString& widest) const {
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = textMargins();
    // A few pixels for the frame and the cursor.
    return std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(text())) +
           margins.left() + margins.right() + 6;
}

void OutlinedField::paintEvent(QPaintEvent* event) {
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& c = Theme::scheme();
        const bool focused = hasFocus();
        const bool warned = !_warning.isEmpty();
        const QColor accent = warned ? c.error : c.primary;
        const QRectF box = QRectF(rect()).adjusted(0.5, boxTop + 0.5, -0.5, -0.5);
        p.setPen(QPen(focused || warned ? accent : QColor(0xC4, 0xCB, 0xC9), focused ? 2 : 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box.adjusted(focused ? 0.5 : 0, focused ? 0.5 : 0, focused ? -0.5 : 0,
                                       focused ? -0.5 : 0),
                          6, 6);
        const QFont font = labelFont(this->font());
        const QFontMetrics metrics(font);
        const QString label =
            metrics.elidedText(shownLabel(), Qt::ElideRight, std::max(0, width() - 20));
        const QRect gap(7, 0, metrics.horizontalAdvance(label) + 6, labelHeight);
        // The label breaks the border; above the border it lies on whatever the row is
        // filled with, so only the part from the border down is the field's white.
        p.fillRect(QRect(gap.left(), boxTop - 1, gap.width(), labelHeight - boxTop + 1), Qt::white);
        p.setFont(font);
        p.setPen(focused || warned ? accent : c.secondary);
        p.drawText(gap, Qt::AlignCenter, label);
    }
    QLineEdit::paintEvent(event);
    if (!_aside.isEmpty()) {
        QPainter p(this);
        p.setPen(Theme::scheme().secondary);
        const QRect area = rect().adjusted(0, boxTop, -asideGap, 0);
        p.drawText(area, Qt::AlignRight | Qt::AlignVCenter, _aside);
    }
}

} // namespace quirewell
