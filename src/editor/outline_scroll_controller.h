#pragma once

#include <QObject>

#include <cstdint>

namespace quirewell {

// Identifies an item's row in the outline list.
using RowKey = std::uint64_t;

// What the outline list offers the editor for bringing rows into view. Offsets are in pixels
// from the top of the list's content.
class OutlineScrollTarget {
public:
    virtual ~OutlineScrollTarget() = default;
    virtual double viewportHeight() const = 0;
    virtual double maxScrollOffset() const = 0;
    // The vertical space one item's row takes in the list, its gap and zone included.
    virtual double rowExtent() const = 0;
    // Animates to the offset with an ease-out cubic curve, replacing a running animation.
    virtual void animateScrollTo(double offset, int milliseconds) = 0;
    // Centres the row as far as the list can scroll, animated; false when the row has no view.
    virtual bool centreRow(RowKey key, int milliseconds) = 0;
};

// The editor's handle on the outline list's scrolling; the list attaches itself while it exists.
class OutlineScrollController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void attach(OutlineScrollTarget* target) { _target = target; }
    void detach(OutlineScrollTarget* target) {
        if (_target == target) {
            _target = nullptr;
        }
    }
    OutlineScrollTarget* target() const { return _target; }

private:
    OutlineScrollTarget* _target = nullptr;
};

} // namespace quirewell
