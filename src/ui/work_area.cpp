#include "ui/work_area.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quirewell {

namespace {

QWidget* card(const QString& title, QLabel*& text, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("card"));
    frame->setAccessibleName(title);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("cardTitle"));
    text = new QLabel;
    text->setObjectName(QStringLiteral("cardHint"));
    text->setWordWrap(true);
    column->addWidget(heading);
    column->addWidget(text);
    column->addStretch(1);
    return frame;
}

} // namespace

WorkArea::WorkArea(QWidget* outlinePanel, QWidget* parent) : QWidget(parent) {
    _outline = outlinePanel;
    _outline->setParent(this);
    _viewport = card(tr("PDF viewport"), _viewportText, this);
    _viewport->hide();
}

void WorkArea::setViewportShown(bool shown) {
    _viewportShown = shown;
    arrange();
}

bool WorkArea::sideBySide() const {
    return width() >= sideBySideWidth;
}

void WorkArea::setViewportText(const QString& text) {
    _viewportText->setText(text);
}

void WorkArea::resizeEvent(QResizeEvent*) {
    arrange();
}

void WorkArea::arrange() {
    const QRect inner = rect().adjusted(spacing, spacing, -spacing, -spacing);
    _viewport->setVisible(_viewportShown);
    if (!_viewportShown) {
        _outline->setGeometry(inner);
        return;
    }
    if (sideBySide()) {
        const int half = (inner.width() - spacing) / 2;
        _outline->setGeometry(inner.left(), inner.top(), half, inner.height());
        _viewport->setGeometry(inner.left() + half + spacing, inner.top(), half, inner.height());
    } else {
        const int half = (inner.height() - spacing) / 2;
        _outline->setGeometry(inner.left(), inner.top(), inner.width(), half);
        _viewport->setGeometry(inner.left(), inner.top() + half + spacing, inner.width(), half);
    }
}

} // namespace quirewell
