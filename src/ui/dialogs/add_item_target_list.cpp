/*
 * Shows an outline as a flat list of indented rows in which one target can be chosen and items can
 * be opened or closed. The row model holds the visible rows in outline order with their depth, and
 * the delegate paints them from the model's roles. Clicks and keys do not change the choice or the
 * expansion themselves: they call onChoose or onToggle with the item. The results come back
 * through showChosen() and updateExpansion(). The selection marks the chosen target, while the
 * current row is the keyboard's place, and the two move independently.
 */
#include "ui/dialogs/add_item_target_list.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractListModel>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace quirewell {

namespace {

// Target rows.
constexpr int indentPerLevel = 24;
constexpr int rowMarginX = 12;
constexpr int rowMarginY = 8;
constexpr int expandSlotSize = 32;
constexpr int radioSize = 20;
constexpr int radioGap = 10;

// The part of a row inside its margins, moved right by its depth. A row 400 wide and 48 high at
// depth 2 has its content 2 * 24 + 12 = 60 from the left, 328 wide and 32 high.
QRect rowContent(const QRect& row, int depth) {
    return row.adjusted(depth * indentPerLevel + rowMarginX, rowMarginY, -rowMarginX, -rowMarginY);
}

// Where the expand button of a row sits; the row view and its painter share it.
QRect expandSlot(const QRect& row, int depth) {
    // The button is centred in the content's height: in a content 40 high it starts (40 - 32) / 2
    // = 4 below the top.
    const QRect content = rowContent(row, depth);
    return QRect(content.left(), content.top() + (content.height() - expandSlotSize) / 2,
                 expandSlotSize, expandSlotSize);
}

QFont smallFont(const QFont& font) {
    QFont small = font;
    // A font sized in points reports a pixel size of -1, so the unit it was set in is the one
    // scaled. 14 pixels become 12; the lower bound of 1 is for a size of 1, which integer division
    // would turn into 0.
    if (font.pixelSize() > 0) {
        small.setPixelSize(std::max(1, font.pixelSize() * 6 / 7));
    } else {
        small.setPointSizeF(font.pointSizeF() * 6 / 7);
    }
    return small;
}

} // namespace

// The rows the target list shows: the outline flattened down through the dialog's expanded
// items. Only the visible rows are kept; the view paints them, so no row is a widget.
class AddItemTargetList::RowModel final : public QAbstractListModel {
public:
    RowModel(const OutlineList& items, const std::unordered_set<OutlineItemPtr>& expanded,
             const PageLabels& labels, QObject* parent)
        : QAbstractListModel(parent), _labels(labels) {
        _appendRows(_rows, items, 0, expanded);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // Rows have no children as far as the view is concerned; nesting exists as the depth role
        // alone.
        return parent.isValid() ? 0 : int(_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Stale or foreign indexes are turned away before the row number is used to index the
        // vector.
        if (!checkIndex(index,
                        CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        const Row& row = _rows[std::size_t(index.row())];
        const OutlineItem& item = *row.item;
        const bool untitled = OutlineItem::isBlankTitle(item.title);
        const QString title = untitled ? AddItemTargetList::tr("Untitled item") : item.title;
        switch (role) {
        case Qt::DisplayRole:
            return title;
        case Qt::AccessibleTextRole:
            return item.page ? AddItemTargetList::tr("%1, page %2").arg(title, pageText(*item.page))
                             : title;
        case Qt::AccessibleDescriptionRole:
            // An item without children has nothing to open, so no state is announced for it.
            if (item.children.empty()) {
                return {};
            }
            return row.expanded ? AddItemTargetList::tr("Expanded")
                                : AddItemTargetList::tr("Collapsed");
        case Qt::ForegroundRole:
            // Titled items give no colour here, and the delegate falls back on the palette's text
            // colour.
            if (untitled) {
                return Theme::scheme().secondary;
            }
            return {};
        case pageTextRole:
            if (item.page) {
                return AddItemTargetList::tr("Page %1").arg(pageText(*item.page));
            }
            return {};
        case depthRole:
            return row.depth;
        case hasChildrenRole:
            return !item.children.empty();
        case expandedRole:
            return row.expanded;
        default:
            return {};
        }
    }

    // The row must be in range, as nothing checks it. The reference points into the row storage
    // and does not outlast a change of the rows.
    const OutlineItemPtr& item(int row) const { return _rows[std::size_t(row)].item; }

    // "17", or "17 (xv)" where the page is printed otherwise.
    QString pageText(int page) const {
        const QString printed = PageLabels::shownBeside(&_labels, page);
        return printed.isEmpty() ? QString::number(page)
                                 : QStringLiteral("%1 (%2)").arg(QString::number(page), printed);
    }

    int rowOf(const OutlineItemPtr& item) const {
        // Items are compared by pointer, so two items with the same title stay distinct. The
        // result is -1 for an item that has no visible row, such as one below a closed parent.
        const auto found = std::find_if(_rows.begin(), _rows.end(),
                                        [&](const Row& row) { return row.item == item; });
        return found == _rows.end() ? -1 : int(found - _rows.begin());
    }

    // After the row's item entered or left the expanded set: shows or hides what lies below it,
    // leaving the other rows (and the view's current row) in place.
    void updateExpansion(int row, const std::unordered_set<OutlineItemPtr>& expanded) {
        Row& toggled = _rows[std::size_t(row)];
        toggled.expanded = expanded.contains(toggled.item);
        const int depth = toggled.depth;
        // Copied, like the depth, because the row storage changes below and an insertion may move
        // it, leaving `toggled` dangling.
        const OutlineItemPtr item = toggled.item;
        int end = row + 1;
        // The descendants are the unbroken run of deeper rows after the item. With depths 0, 1, 2,
        // 1, 0 and row 1 toggled, the run stops at row 3 and row 2 alone is removed.
        while (end < int(_rows.size()) && _rows[std::size_t(end)].depth > depth) {
            ++end;
        }
        if (end > row + 1) {
            // Qt wants the last row included, while erase() stops before its end: hence end - 1
            // here and end below.
            beginRemoveRows({}, row + 1, end - 1);
            _rows.erase(_rows.begin() + row + 1, _rows.begin() + end);
            endRemoveRows();
        }
        if (_rows[std::size_t(row)].expanded) {
            // Collected apart first, because the view must be told the number of new rows before
            // they go in. Items further down that are still in the expanded set come back open.
            std::vector<Row> below;
            _appendRows(below, item->children, depth + 1, expanded);
            if (!below.empty()) {
                // The last row is included here too: two new rows below row 1 are announced as 2
                // to 3.
                beginInsertRows({}, row + 1, row + int(below.size()));
                _rows.insert(_rows.begin() + row + 1, std::make_move_iterator(below.begin()),
                             std::make_move_iterator(below.end()));
                endInsertRows();
            }
        }
        // The row itself stayed in place, but its arrow and its spoken state have changed.
        emit dataChanged(index(row), index(row));
    }

private:
    // Held by reference: the labels must outlive the model.
    const PageLabels& _labels;
    // One visible row. The depth sets the indent and also marks where the item's descendants end.
    struct Row {
        OutlineItemPtr item;
        int depth = 0;
        bool expanded = false;
    };

    static void _appendRows(std::vector<Row>& rows, const OutlineList& items, int depth,
                            const std::unordered_set<OutlineItemPtr>& expanded) {
        // Writes each item directly before its descendants, the order that updateExpansion() and
        // the Left and Right keys rely on. Below a closed item nothing is visited, even where the
        // set holds items from there.
        for (const OutlineItemPtr& item : items) {
            const bool open = !item->children.empty() && expanded.contains(item);
            rows.push_back({item, depth, open});
            if (open) {
                _appendRows(rows, item->children, depth + 1, expanded);
            }
        }
    }

    // Changes after construction must stand between the model's begin and end calls, or the view
    // and its persistent indexes lose track of the rows.
    std::vector<Row> _rows;
};

// Paints a target row: expand button, radio mark, title and page. The chosen target is the
// view's selected row.
class AddItemTargetList::RowDelegate final : public QStyledItemDelegate {
public:
    // The two arrows take their colour once, here, whereas paint() reads the scheme anew each
    // time.
    explicit RowDelegate(QObject* parent)
        : QStyledItemDelegate(parent),
          _expandIcon(Icons::icon(Icons::Kind::chevronRight, Theme::scheme().secondary)),
          _collapseIcon(Icons::icon(Icons::Kind::chevronDown, Theme::scheme().secondary)) {}

    static int rowHeight(const QFont& font) {
        const QFontMetrics title(font);
        const QFontMetrics page(smallFont(font));
        return 2 * rowMarginY + std::max(expandSlotSize, title.height() + 2 + page.height());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The list spans the view's width; the height is the same for every row.
        return QSize(0, rowHeight(option.font));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ColorScheme& c = Theme::scheme();
        const int depth = index.data(depthRole).toInt();
        const bool chosen = option.state.testFlag(QStyle::State_Selected);
        // The view paints its rows with one painter, so the state changed here must be put back at
        // the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);

        const QRectF back = QRectF(option.rect).adjusted(4, 2, -4, -2);
        QColor fill = c.primaryContainer;
        // Being chosen wins over hovering: a chosen row looks the same with the pointer on it.
        if (chosen) {
            fill.setAlpha(150);
        } else if (option.state.testFlag(QStyle::State_MouseOver)) {
            fill.setAlpha(70);
        } else {
            fill = Qt::transparent;
        }
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(back, 6, 6);
        if (option.state.testFlag(QStyle::State_HasFocus)) {
            p->setPen(QPen(c.primary, 1));
            p->setBrush(Qt::NoBrush);
            // The half-pixel inset puts the one-pixel line on whole pixels instead of blurring it
            // across two.
            p->drawRoundedRect(back.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }

        const QRect slot = expandSlot(option.rect, depth);
        if (index.data(hasChildrenRole).toBool()) {
            const QIcon& icon = index.data(expandedRole).toBool() ? _collapseIcon : _expandIcon;
            icon.paint(p, slot.adjusted(6, 6, -6, -6));
        }

        const QRect content = rowContent(option.rect, depth);
        // The button's slot is left free in rows without children, so radio marks of equal depth
        // line up. QRect::right() is the last pixel inside the rectangle, hence the + 1.
        const QRectF radio(slot.right() + 1, content.top() + (content.height() - radioSize) / 2,
                           radioSize, radioSize);
        p->setPen(QPen(chosen ? c.primary : c.secondary, 2));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(radio.adjusted(2, 2, -2, -2));
        if (chosen) {
            p->setPen(Qt::NoPen);
            p->setBrush(c.primary);
            p->drawEllipse(radio.center(), 4.5, 4.5);
        }

        const int textLeft = int(radio.right()) + radioGap;
        const int textWidth = content.right() - textLeft;
        const QString page = index.data(pageTextRole).toString();
        const QFont small = smallFont(option.font);
        const QFontMetrics titleMetrics(option.font);
        const QFontMetrics pageMetrics(small);
        // Title and page are centred as one block. In a content 33 high, a title of 17 with a page
        // line of 14 fills it exactly; the title alone starts 8 lower.
        const int block = titleMetrics.height() + (page.isEmpty() ? 0 : 2 + pageMetrics.height());
        const int top = content.top() + (content.height() - block) / 2;
        const QVariant foreground = index.data(Qt::ForegroundRole);
        p->setFont(option.font);
        p->setPen(foreground.isValid() ? foreground.value<QColor>()
                                       : option.palette.color(QPalette::Text));
        const auto flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
        p->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()), flags,
                    titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            textWidth, Qt::TextSingleLine));
        if (!page.isEmpty()) {
            p->setFont(small);
            p->setPen(c.secondary);
            p->drawText(
                QRect(textLeft, top + titleMetrics.height() + 2, textWidth, pageMetrics.height()),
                flags, page);
        }
        p->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() == QEvent::ToolTip && index.isValid() &&
            index.data(hasChildrenRole).toBool()) {
            // The tip belongs to the arrow, not the row. Passing the slot to showText() makes the
            // tip vanish once the pointer leaves it.
            const QRect slot = expandSlot(option.rect, index.data(depthRole).toInt());
            if (slot.contains(event->pos())) {
                QToolTip::showText(event->globalPos(),
                                   index.data(expandedRole).toBool()
                                       ? AddItemTargetList::tr("Collapse")
                                       : AddItemTargetList::tr("Expand"),
                                   view->viewport(), slot);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

private:
    QIcon _expandIcon;
    QIcon _collapseIcon;
};

AddItemTargetList::AddItemTargetList(const OutlineList& items,
                                     const std::unordered_set<OutlineItemPtr>& expanded,
                                     const PageLabels& labels, QWidget* parent)
    : QListView(parent), _expanded(expanded), _rows(new RowModel(items, expanded, labels, this)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and use its height for all; this holds because sizeHint()
    // depends on the font, not on the item.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Tracking and the hover attribute bring pointer moves without a pressed button, which the
    // hover fill needs.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setItemDelegate(new RowDelegate(this));
    setModel(_rows);
    // The wheel and the scroll bar scroll through the bar's actions.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { _revealed = QPersistentModelIndex(); });
}

// The index must be valid. The reference lasts until the rows change, so a callback that toggles
// items must not use it afterwards.
const OutlineItemPtr& AddItemTargetList::_itemAt(const QModelIndex& index) const {
    return _rows->item(index.row());
}

// Reads the item's new state from _expanded, so the set must be up to date before the call. An
// item without a visible row needs nothing now: its state is read when its parent opens.
void AddItemTargetList::updateExpansion(const OutlineItemPtr& item) {
    const int row = _rows->rowOf(item);
    if (row >= 0) {
        _rows->updateExpansion(row, _expanded);
    }
}

// A target that is null or has no visible row clears the selection. It is not remembered, so
// showing it later takes another call once its row is there.
void AddItemTargetList::showChosen(const OutlineItemPtr& target) {
    const int row = target ? _rows->rowOf(target) : -1;
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    // The current row stays where the keyboard left it.
    selectionModel()->select(_rows->index(row), QItemSelectionModel::ClearAndSelect);
}

// Centres the item's row and remembers it, so that resizeEvent() can centre it again. The
// persistent index follows the row when others come or go; a click, a key or scrolling ends this.
void AddItemTargetList::reveal(const OutlineItemPtr& item) {
    const int row = item ? _rows->rowOf(item) : -1;
    _revealed = row < 0 ? QPersistentModelIndex() : QPersistentModelIndex(_rows->index(row));
    if (_revealed.isValid()) {
        scrollTo(_revealed, QAbstractItemView::PositionAtCenter);
    }
}

void AddItemTargetList::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The box appears with the placement, and gets its height after the row was revealed.
    if (_revealed.isValid()) {
        scrollTo(_revealed, QAbstractItemView::PositionAtCenter);
    }
}

// Keeps the view's own clicks and key moves from selecting, so the current row can move while the
// radio mark stays on the target set by showChosen().
QItemSelectionModel::SelectionFlags AddItemTargetList::selectionCommand(const QModelIndex&,
                                                                        const QEvent*) const {
    return QItemSelectionModel::NoUpdate;
}

void AddItemTargetList::mousePressEvent(QMouseEvent* event) {
    _revealed = QPersistentModelIndex();
    // Remembered for the release, which acts if it comes on the same row.
    _pressed = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void AddItemTargetList::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // A press on one row released on another does nothing, nor does a release below the last row.
    if (event->button() != Qt::LeftButton || !index.isValid() || index != _pressed) {
        return;
    }
    _pressed = QPersistentModelIndex();
    // The hit test uses the rectangle the delegate paints the arrow in, so both move together when
    // the layout constants change.
    const bool onExpandButton =
        index.data(hasChildrenRole).toBool() &&
        expandSlot(visualRect(index), index.data(depthRole).toInt()).contains(at);
    (onExpandButton ? onToggle : onChoose)(_itemAt(index));
}

void AddItemTargetList::focusInEvent(QFocusEvent* event) {
    // Screen readers announce the current row: there must be one, the chosen target's when
    // there is a chosen target.
    if (!currentIndex().isValid() && _rows->rowCount() > 0) {
        // The row the focus last left comes first. If that row has since been removed, its
        // persistent index is invalid, and the chosen target or else the first row is taken.
        QModelIndex start = _left;
        if (!start.isValid()) {
            const QModelIndexList chosen = selectionModel()->selectedRows();
            start = chosen.isEmpty() ? _rows->index(0) : chosen.front();
        }
        // Moves the current row without choosing it, as selectionCommand() answers NoUpdate.
        setCurrentIndex(start);
    }
    QListView::focusInEvent(event);
}

void AddItemTargetList::focusOutEvent(QFocusEvent* event) {
    // A current row outside the focus would still be announced as focused.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        // Kept for focusInEvent(). An opened popup or a switch of windows does not get here: the
        // current row then stays as it is.
        _left = currentIndex();
        // NoUpdate leaves the chosen target selected while the current row is cleared.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QListView::focusOutEvent(event);
}

void AddItemTargetList::keyPressEvent(QKeyEvent* event) {
    _revealed = QPersistentModelIndex();
    const QModelIndex current = currentIndex();
    // Keys of the numeric pad carry this modifier; without removing it, the pad's Enter would miss
    // the cases below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (current.isValid() && modifiers == Qt::NoModifier) {
        const bool hasChildren = current.data(hasChildrenRole).toBool();
        const bool expanded = current.data(expandedRole).toBool();
        switch (event->key()) {
        case Qt::Key_Space:
            onChoose(_itemAt(current));
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Chosen, and passed on to the dialog, which adds.
            onChoose(_itemAt(current));
            event->ignore();
            return;
        case Qt::Key_Right:
            // A closed item opens; an open one passes the current row to its first child, which is
            // the very next row. On an item without children the key is used up with no effect.
            if (hasChildren && !expanded) {
                onToggle(_itemAt(current));
            } else if (hasChildren) {
                setCurrentIndex(model()->index(current.row() + 1, 0));
            }
            event->accept();
            return;
        case Qt::Key_Left:
            if (expanded) {
                onToggle(_itemAt(current));
            } else {
                // Up to the parent, as in a tree.
                const int depth = current.data(depthRole).toInt();
                // The nearest row above with a smaller depth is the parent. With depths 0, 1, 2,
                // 2, row 3 skips row 2 and lands on row 1. At depth 0 no row qualifies, and the
                // current row stays.
                for (int row = current.row() - 1; row >= 0; --row) {
                    const QModelIndex above = model()->index(row, 0);
                    if (above.data(depthRole).toInt() < depth) {
                        setCurrentIndex(above);
                        break;
                    }
                }
            }
            event->accept();
            return;
        default:
            break;
        }
    }
    // Up, Down and the other keys, and those pressed with a modifier such as Ctrl, keep the list
    // view's usual behaviour.
    QListView::keyPressEvent(event);
}

} // namespace quirewell
