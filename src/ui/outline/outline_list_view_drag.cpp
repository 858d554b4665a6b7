// Drags inside the list: a row's handle holds the pointer from the press to the release, the
// zone or row under it is the target, and the list scrolls when it nears an edge.
#include "ui/outline/outline_list_view.h"

#include "editor/outline_editor_page.h"
#include "ui/outline/drag_feedback.h"
#include "ui/outline/outline_row.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace quirewell {

namespace {

// A drag this close to the list's top or bottom edge scrolls it, faster the closer it gets, and
// faster still the further beyond the edge, so that long outlines can be crossed quickly.
constexpr int autoScrollBand = 48;
constexpr double autoScrollEdgeStep = 22;
constexpr double autoScrollMaxStep = 240;

} // namespace

DragFeedback* OutlineListView::dragFeedback() const {
    return _feedback;
}

std::optional<std::size_t> OutlineListView::hoveredZone() const {
    if (_drag && _drag->target && _entries[_drag->target->entry].kind == Entry::Kind::zone) {
        return _drag->target->entry;
    }
    return std::nullopt;
}

bool OutlineListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _overlay) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            _keepClear();
            break;
        default:
            break;
        }
    }
    if (_drag && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        _cancelDrag();
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void OutlineListView::_dragStarted(OutlineRow* row, QPoint grabOffset, QPoint global) {
    if (_drag) {
        return;
    }
    _drag = Drag{row->item(), row, grabOffset, global, std::nullopt};
    _feedback = new DragFeedback(row->item()->title, window());
    _feedback->show();
    _feedback->raise();
    row->setHandleVisible(false);
    _autoScrollTimer.start();
    _autoScrollClock.start();
    qApp->installEventFilter(this);
    _dragMoved(global);
}

void OutlineListView::_dragMoved(QPoint global) {
    if (!_drag) {
        return;
    }
    _drag->pointer = global;
    if (_feedback) {
        // The pointer keeps its place within the card that it had within the handle.
        _feedback->move(_feedback->parentWidget()->mapFromGlobal(global) - _drag->grabOffset);
    }
    _setTarget(_targetAt(global));
}

void OutlineListView::_dragEnded(QPoint global) {
    if (!_drag) {
        return;
    }
    _dragMoved(global);
    const OutlineItemPtr item = _drag->item;
    const std::optional<Target> target = _drag->target;
    _cancelDrag();
    if (target) {
        // The move runs once the frame that ends the drag has been drawn.
        viewport()->update();
        QTimer::singleShot(0, this, [this, item, target] {
            _actions.onMove(DraggedOutlineItem{item}, target->item, target->placement);
        });
    }
}

void OutlineListView::_cancelDrag() {
    if (!_drag) {
        return;
    }
    _setTarget(std::nullopt);
    if (_drag->row) {
        _drag->row->setHandleVisible(true);
    }
    _drag.reset();
    _autoScrollTimer.stop();
    qApp->removeEventFilter(this);
    if (_feedback) {
        // Its shadow reaches beyond the card, and deleting the card repaints only the card.
        QWidget* under = _feedback->parentWidget();
        const QRect shadowed =
            _feedback->geometry().adjusted(-DragFeedback::shadowReach, -DragFeedback::shadowReach,
                                           DragFeedback::shadowReach, DragFeedback::shadowReach);
        delete _feedback;
        under->update(shadowed);
    }
}

std::optional<OutlineListView::Target> OutlineListView::_targetAt(QPoint global) const {
    const QPoint at = viewport()->mapFromGlobal(global);
    if (!_drag || !viewport()->rect().contains(at)) {
        return std::nullopt;
    }
    const double y = at.y() + verticalScrollBar()->value();
    std::size_t i = _firstEntryEndingBelow(y);
    if (i >= _entries.size() || y < _entryTop(i)) {
        return std::nullopt;
    }
    // The gap below a row belongs to the zone that follows it, which is hard enough to hit.
    if (_entries[i].kind == Entry::Kind::row && y >= _entryTop(i) + OutlineRow::rowHeight) {
        ++i;
        if (i >= _entries.size() || _entries[i].kind != Entry::Kind::zone) {
            return std::nullopt;
        }
    }
    const Entry& entry = _entries[i];
    if (entry.kind == Entry::Kind::removed) {
        return std::nullopt;
    }
    // Refused: the item itself, or anything inside it.
    const OutlineItemPtr& dragged = _drag->item;
    if (entry.item == dragged || OutlineEditorPage::containsItem(dragged->children, entry.item)) {
        return std::nullopt;
    }
    return Target{i, entry.item,
                  entry.kind == Entry::Kind::row ? OutlineDropPlacement::under : entry.placement};
}

void OutlineListView::_setTarget(std::optional<Target> target) {
    if (!_drag) {
        return;
    }
    const std::optional<Target>& old = _drag->target;
    if (old.has_value() == target.has_value() && (!old || old->entry == target->entry)) {
        return;
    }
    const auto show = [this](const std::optional<Target>& t, bool on) {
        if (!t) {
            return;
        }
        if (_entries[t->entry].kind == Entry::Kind::row) {
            if (OutlineRow* row = rowFor(t->item)) {
                row->setDropHover(on);
            }
        } else {
            _zones[t->entry].towards = on ? 1 : 0;
            if (!_zoneTimer.isActive()) {
                _zoneClock.start();
                _zoneTimer.start();
            }
        }
    };
    show(old, false);
    _drag->target = target;
    show(target, true);
}

void OutlineListView::_animateZones() {
    const double step = double(_zoneClock.restart()) / zoneAnimationMs;
    bool moving = false;
    for (auto it = _zones.begin(); it != _zones.end();) {
        ZoneGrowth& g = it->second;
        g.grown = g.towards > g.grown ? std::min(g.towards, g.grown + step)
                                      : std::max(g.towards, g.grown - step);
        moving = moving || g.grown != g.towards;
        it = g.grown == 0 && g.towards == 0 ? _zones.erase(it) : std::next(it);
    }
    if (!moving) {
        _zoneTimer.stop();
    }
    _updateScrollRange();
    _layoutRows();
    viewport()->update();
}

void OutlineListView::_autoScroll() {
    if (!_drag) {
        _autoScrollTimer.stop();
        return;
    }
    const QPoint at = viewport()->mapFromGlobal(_drag->pointer);
    const int height = viewport()->height();
    // How far into the band (1 at the edge), and beyond it.
    double depth = 0;
    if (at.y() < autoScrollBand) {
        depth = -double(autoScrollBand - at.y()) / autoScrollBand;
    } else if (at.y() > height - autoScrollBand) {
        depth = double(at.y() - (height - autoScrollBand)) / autoScrollBand;
    }
    const double beyond = std::max(0.0, std::abs(depth) - 1.0) * autoScrollBand;
    const double ticks =
        std::clamp(double(_autoScrollClock.restart()) / _autoScrollTimer.interval(), 1.0, 4.0);
    const double step = std::copysign(
        ticks * std::min(autoScrollMaxStep, autoScrollEdgeStep * std::min(1.0, std::abs(depth)) +
                                                beyond * beyond / 20.0),
        depth);
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + int(std::lround(step)));
    if (bar->value() != before) {
        _setTarget(_targetAt(_drag->pointer));
    }
}

} // namespace quirewell
