/*
 * Splits the window between the outline panel and the PDF viewport panel, remembering a share of
 * the room for each arrangement. _arrange turns the stored share into pixel sizes after a resize,
 * a new share or a change in visibility; _handleMoved goes the other way and turns a drag into a
 * share. Only the drag announces a change, so restoring a share does not echo back to the
 * listener.
 */
#include "ui/work_area.h"

#include "ui/theme.h"

#include <QPainter>
#include <QSplitterHandle>

#include <cmath>

namespace quirewell {

namespace {

int shareIndex(Qt::Orientation arrangement) {
    return arrangement == Qt::Horizontal ? 0 : 1;
}

// The gap between the panels, with a small grip in its middle so that it reads as something to
// drag.
class WorkAreaHandle : public QSplitterHandle {
public:
    WorkAreaHandle(Qt::Orientation orientation, QSplitter* parent)
        : QSplitterHandle(orientation, parent) {
        // Makes Qt repaint the handle when the pointer enters or leaves, which paintEvent needs
        // for its underMouse colour.
        setAttribute(Qt::WA_Hover);
        setAccessibleName(WorkArea::tr("Divider between the outline and the PDF viewport"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const ColorScheme& c = Theme::scheme();
        p.setBrush(underMouse() || _held ? c.primary : c.outline.lighter(140));
        const QSizeF grip = orientation() == Qt::Horizontal ? QSizeF(4, 36) : QSizeF(36, 4);
        QRectF place(QPointF(0, 0), grip);
        place.moveCenter(QRectF(rect()).center());
        p.drawRoundedRect(place, 2, 2);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Keeps the grip highlighted during a drag even when the pointer runs off the handle.
        _held = true;
        update();
        QSplitterHandle::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        _held = false;
        update();
        QSplitterHandle::mouseReleaseEvent(event);
    }

private:
    bool _held = false;
};

} // namespace

WorkArea::WorkArea(QWidget* outlinePanel, QWidget* viewportPanel, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), _outline(outlinePanel), _viewport(viewportPanel) {
    setContentsMargins(spacing, spacing, spacing, spacing);
    setHandleWidth(spacing);
    setAccessibleName(tr("Outline and PDF viewport"));
    // Hiding the viewport is the toggle's work; dragging never makes a panel vanish.
    setChildrenCollapsible(false);
    addWidget(_outline);
    addWidget(_viewport);
    _viewport->hide();
    connect(this, &QSplitter::splitterMoved, this, &WorkArea::_handleMoved);
}

void WorkArea::setViewportShown(bool shown) {
    // The second test catches a panel whose visibility was changed from elsewhere.
    if (shown == _viewportShown && _viewport->isVisibleTo(this) == shown) {
        return;
    }
    _viewportShown = shown;
    _viewport->setVisible(shown);
    // The panels take their places now, not at the next layout pass.
    refresh();
    _arrange();
}

bool WorkArea::sideBySide() const {
    return width() >= sideBySideWidth;
}

double WorkArea::outlineShare(Qt::Orientation arrangement) const {
    return _shares[shareIndex(arrangement)];
}

void WorkArea::setOutlineShare(Qt::Orientation arrangement, double share) {
    const bool reasonable = std::isfinite(share) && share > 0 && share < 1;
    // NaN, 0, 1 and anything beyond give the even split, so neither panel is stored with no room.
    _shares[shareIndex(arrangement)] = reasonable ? share : defaultShare;
    _arrange();
}

// An invalid size, which puts no lower bound on the window.
QSize WorkArea::minimumSizeHint() const {
    return {};
}

void WorkArea::resizeEvent(QResizeEvent* event) {
    QSplitter::resizeEvent(event);
    _arrange();
}

QSplitterHandle* WorkArea::createHandle() {
    return new WorkAreaHandle(orientation(), this);
}

void WorkArea::_arrange() {
    const Qt::Orientation arrangement = sideBySide() ? Qt::Horizontal : Qt::Vertical;
    if (orientation() != arrangement) {
        setOrientation(arrangement);
    }
    if (!_viewportShown) {
        return; // the outline panel alone takes the room
    }
    const QRect room = contentsRect();
    const int total =
        (arrangement == Qt::Horizontal ? room.width() : room.height()) - handleWidth();
    // At 1000 px wide, the margins leave 968 and the handle 952; a share of 0.3 gives 286 and 666.
    // The second size is the remainder, so rounding loses no pixel.
    const int outline = int(std::lround(total * outlineShare(arrangement)));
    setSizes({outline, total - outline});
}

// Runs on drags; setSizes does not emit splitterMoved, so _arrange never overwrites the share with
// a rounded one.
void WorkArea::_handleMoved() {
    const QList<int> parts = sizes();
    if (!_viewportShown || parts.size() != 2 || parts[0] + parts[1] <= 0) {
        return;
    }
    _shares[shareIndex(orientation())] = double(parts[0]) / (parts[0] + parts[1]);
    emit outlineShareChanged();
}

} // namespace quirewell
