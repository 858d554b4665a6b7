#include "ui/work_area.h"

namespace quirewell {

WorkArea::WorkArea(QWidget* outlinePanel, QWidget* viewportPanel, QWidget* parent)
    : QWidget(parent), _outline(outlinePanel), _viewport(viewportPanel) {
    _outline->setParent(this);
    _viewport->setParent(this);
    _viewport->hide();
}

void WorkArea::setViewportShown(bool shown) {
    _viewportShown = shown;
    arrange();
}

bool WorkArea::sideBySide() const {
    return width() >= sideBySideWidth;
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
