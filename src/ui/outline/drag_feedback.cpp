/*
 * Shows a title in a rounded box with a shadow, lets mouse events through and takes no focus. The
 * constructor settles the text and then the size; painting elides the title to the room left
 * inside the margins. A factory installed with the first instance gives the widget an accessible
 * interface that reports it as invisible.
 */
#include "ui/outline/drag_feedback.h"

#include "model/outline_item.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace quirewell {

namespace {

constexpr int marginX = 12;
constexpr int marginY = 8;
constexpr int maxWidth = 420;

// Present for the eye only.
class HiddenFromScreenReaders : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface* accessibleFeedback(const QString& key, QObject* object) {
    // Null leaves other classes to the remaining factories and Qt's own; the widget test makes the
    // cast below valid.
    if (key == QLatin1String(DragFeedback::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new HiddenFromScreenReaders(static_cast<QWidget*>(object), QAccessible::NoRole);
    }
    return nullptr;
}

} // namespace

DragFeedback::DragFeedback(const QString& title, QWidget* parent)
    : QWidget(parent), _text(OutlineItem::isBlankTitle(title) ? tr("Untitled item") : title) {
    // A function-local static, so the factory is installed once however many instances are built.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFeedback);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgba(0x33000000));
    shadow->setOffset(0, shadowOffset);
    shadow->setBlurRadius(shadowBlur);
    setGraphicsEffect(shadow);
    // Sized in the font the style gives it, not the default one it has before polishing.
    ensurePolished();
    // The size is taken once here; a later font change does not resize the widget by itself.
    resize(sizeHint());
}

QSize DragFeedback::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // The advance is rounded while eliding measures exactly: a pixel more keeps a title that
    // fits from being cut.
    const int textWidth = std::min(metrics.horizontalAdvance(_text) + 1, maxWidth - 2 * marginX);
    // The last 2 are the border, one pixel a side. An advance of 300 gives 301 + 24 + 2 = 327; a
    // long title stops at 396 + 24 + 2 = 422.
    return {textWidth + 2 * marginX + 2, metrics.height() + 2 * marginY + 2};
}

QRect DragFeedback::_textRect() const {
    // Must take off just what sizeHint adds: 327 - 26 leaves the 301 the text was measured for.
    return rect().adjusted(marginX + 1, marginY + 1, -marginX - 1, -marginY - 1);
}

QString DragFeedback::shownText() const {
    return fontMetrics().elidedText(_text, Qt::ElideRight, _textRect().width());
}

void DragFeedback::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(Theme::seed), 1));
    p.setBrush(Qt::white);
    // Half a pixel inwards centres the 1 pixel border on whole pixels, so it is sharp and not
    // clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(_textRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace quirewell
