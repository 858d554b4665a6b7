#pragma once

#include "model/draft_change_set.h"
#include "model/page_labels.h"
#include "ui/outline/outline_panel_actions.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <unordered_map>
#include <unordered_set>
#include <vector>

class QVariantAnimation;

namespace quirewell {

class DraftChangeSet;
class DraftNodeChange;
class DragFeedback;
class OutlineRow;

// The scrolling list of the outline panel: rows for the visible items, insertion zones between
// them and rows for removed items. It keeps the flattened entries with their heights and makes
// row widgets only near the visible area, keyed by item, so a big outline costs what fits on
// screen. Zones and removed rows are painted, not widgets. Drags run inside the list, from a
// row's handle to a row or a zone.
class OutlineListView : public QAbstractScrollArea, public OutlineScrollTarget {
    Q_OBJECT
public:
    static constexpr int margin = 10;
    static constexpr int rowGap = 5;
    static constexpr int zoneHeight = 5;
    static constexpr int zoneHoverHeight = 18;
    static constexpr int zoneHoverGap = 6;
    static constexpr int zoneIndentPerLevel = 28;
    static constexpr int zoneAnimationMs = 120;
    static constexpr int removedGap = 6;

    struct Inputs {
        const OutlineList* items = nullptr;
        const std::unordered_set<OutlineItemPtr>* expandedItems = nullptr;
        OutlineItemPtr selectedItem;
        const DraftChangeSet* changes = nullptr;                         // while changes are shown
        const std::unordered_set<OutlineItemPtr>* findMatches = nullptr; // while find is open
        OutlineItemPtr currentMatch;
        int historyRevision = 0;
        int pageCount = 0;
        const PageLabels* pageLabels = nullptr;
        bool typePrinted = false;
        // The same (and not 0) with the same items, opened items and changes: the entries
        // stand as they stood, and only the rows are brought up to date.
        std::uint64_t shapeRevision = 0;
    };

    struct Entry {
        enum class Kind : std::uint8_t { row, zone, removed };
        Kind kind;
        OutlineDropPlacement placement = OutlineDropPlacement::before; // zones
        int depth = 0;
        OutlineItemPtr item; // a row's item, a zone's target, a removed row's item as it was
        const OutlineList* siblings = nullptr;    // rows
        std::size_t index = 0;                    // rows
        const DraftNodeChange* removed = nullptr; // removed rows
        double top = 0;                           // in the content, zones idle
    };

    explicit OutlineListView(const OutlinePanelActions& actions, QWidget* parent = nullptr);
    ~OutlineListView() override;

    void setScrollController(OutlineScrollController* controller);
    void setInputs(const Inputs& inputs);

    const std::vector<Entry>& entries() const { return _entries; }
    // What a removed row reads.
    static QString removedRowText(const DraftNodeChange& change,
                                  const PageLabels* labels = nullptr);
    // Where an entry is drawn, in the viewport's coordinates.
    QRect entryRect(std::size_t index) const;
    // The row widget of the item, if it has one now.
    OutlineRow* rowFor(const OutlineItemPtr& item) const;
    // Scrolls the item's row into sight, making it, and puts the focus in its title or page
    // field. False when the list shows no row for the item.
    bool focusField(const OutlineItemPtr& item, bool pageField);
    // The item whose row holds the focus, if any.
    OutlineItemPtr focusedItem() const;
    // The labels that stand for the removed rows in sight, in the order of their entries.
    std::vector<const QLabel*> removedRowLabels() const;
    // Row widgets alive: those shown and the spares.
    std::size_t rowWidgetCount() const { return _rows.size() + _spare.size(); }
    DragFeedback* dragFeedback() const;
    // The zone an acceptable drag hovers, if any.
    std::optional<std::size_t> hoveredZone() const;
    // While the overlay (a child of an ancestor, such as the message bar) shows over the list,
    // the rows end above it, and a list scrolled to its end stays there.
    void keepClearOf(QWidget* overlay);

    // OutlineScrollTarget
    double viewportHeight() const override;
    double maxScrollOffset() const override;
    double rowExtent() const override;
    void animateScrollTo(double offset, int milliseconds) override;
    bool centreRow(RowKey key, int milliseconds) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    // Escape during a drag ends it without a drop, wherever the focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        std::size_t entry;
        OutlineItemPtr item;
        OutlineDropPlacement placement;
    };
    struct Drag {
        OutlineItemPtr item;
        QPointer<OutlineRow> row;
        QPoint grabOffset;
        QPoint pointer; // global
        std::optional<Target> target;
    };

    void _buildEntries(const OutlineList& items, int depth, const OutlineItemPtr& parent);
    void _layoutEntries();
    void _updateScrollRange();
    void _layoutRows();
    OutlineRow* _takeRow(const OutlineItemPtr& item);
    OutlineRow* _makeRow(const OutlineItemPtr& item);
    void _placeRow(OutlineRow* row, std::size_t entry);
    bool _placeRemovedRows(const std::vector<std::size_t>& entries);
    void _passFocusOn(int y, std::size_t widget);
    void _chainTabOrder();
    bool _pinned(const OutlineRow* row) const;
    std::optional<std::size_t> _entryOf(const OutlineItemPtr& item) const;
    void _stepField(OutlineRow* row, int direction, bool pageField);

    double _entryTop(std::size_t index) const;
    double _entryHeight(std::size_t index) const;
    double _contentHeight() const;
    std::size_t _firstEntryEndingBelow(double y) const;
    int _indent(int depth, int perLevel) const;

    void _dragStarted(OutlineRow* row, QPoint grabOffset, QPoint global);
    void _dragMoved(QPoint global);
    void _dragEnded(QPoint global);
    void _cancelDrag();
    std::optional<Target> _targetAt(QPoint global) const;
    void _setTarget(std::optional<Target> target);
    void _autoScroll();
    void _animateZones();
    void _focusChanged(QWidget* now);
    void _keepClear();

    const OutlinePanelActions& _actions;
    Inputs _inputs;
    QPointer<OutlineScrollController> _scrollController;
    std::vector<Entry> _entries;
    double _entriesHeight = 0;
    std::unordered_map<OutlineItemPtr, OutlineRow*> _rows;
    // Rows out of sight, kept to show other items: making a row costs far more than reusing it.
    std::vector<OutlineRow*> _spare;
    // Removed rows are painted by the list; these empty labels over the ones in sight are what
    // screen readers find of them. Clicks and tooltips pass through to the list.
    std::vector<QLabel*> _removedRows;
    int _removedHeight;

    std::optional<Drag> _drag;
    QPointer<DragFeedback> _feedback;
    QTimer _autoScrollTimer;
    // Since the last step: a busy machine takes longer steps, not a slower scroll.
    QElapsedTimer _autoScrollClock;
    // Zones growing or shrinking: entry index -> how far grown, 0..1, and towards which end.
    struct ZoneGrowth {
        double grown = 0;
        double towards = 0;
    };
    std::unordered_map<std::size_t, ZoneGrowth> _zones;
    QTimer _zoneTimer;
    QElapsedTimer _zoneClock;
    QVariantAnimation* _scrollAnimation;
    QPointer<QWidget> _overlay;
    int _bottomInset = 0;
};

} // namespace quirewell
