#include "ui/dialogs/add_outline_item_dialog.h"

#include "model/page_number.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractListModel>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <functional>

namespace quirewell {

namespace {

constexpr int contentWidth = 520;
constexpr QRgb lightGrey = 0xFFDEDED8;
constexpr int maxTargetBoxHeight = 260;
constexpr double targetBoxShare = 0.32;

// Target rows.
constexpr int indentPerLevel = 24;
constexpr int rowMarginX = 12;
constexpr int rowMarginY = 8;
constexpr int expandSlotSize = 32;
constexpr int radioSize = 20;
constexpr int radioGap = 10;

constexpr std::array placements{AddItemPlacement::bottom, AddItemPlacement::top,
                                AddItemPlacement::after, AddItemPlacement::before,
                                AddItemPlacement::under};

QString segmentLabel(AddItemPlacement placement) {
    switch (placement) {
    case AddItemPlacement::bottom:
        return AddOutlineItemDialog::tr("Bottom");
    case AddItemPlacement::top:
        return AddOutlineItemDialog::tr("Top");
    case AddItemPlacement::after:
        return AddOutlineItemDialog::tr("After");
    case AddItemPlacement::before:
        return AddOutlineItemDialog::tr("Before");
    case AddItemPlacement::under:
        return AddOutlineItemDialog::tr("Under");
    }
    return {};
}

bool needsTarget(AddItemPlacement placement) {
    return placement != AddItemPlacement::bottom && placement != AddItemPlacement::top;
}

QString css(const QColor& color) {
    return color.name(QColor::HexArgb);
}

QRect rowContent(const QRect& row, int depth) {
    return row.adjusted(depth * indentPerLevel + rowMarginX, rowMarginY, -rowMarginX, -rowMarginY);
}

// Where the expand button of a row sits; the row view and its painter share it.
QRect expandSlot(const QRect& row, int depth) {
    const QRect content = rowContent(row, depth);
    return QRect(content.left(), content.top() + (content.height() - expandSlotSize) / 2,
                 expandSlotSize, expandSlotSize);
}

QFont smallFont(const QFont& font) {
    QFont small = font;
    if (font.pixelSize() > 0) {
        small.setPixelSize(std::max(1, font.pixelSize() * 6 / 7));
    } else {
        small.setPointSizeF(font.pointSizeF() * 6 / 7);
    }
    return small;
}

// Outlined fields, the segmented placement control and the target box.
QString contentStyleSheet(const QColor& text) {
    const ColorScheme& c = Theme::scheme();
    QColor hover = c.primaryContainer;
    hover.setAlpha(110);
    return QStringLiteral(R"(
        #addItemContent { background: transparent; }
        QLabel#fieldLabel { font-size: 13px; font-weight: 600; color: %1; }
        QLabel#supportingText { font-size: 12px; color: %1; padding-left: 12px; }
        QLineEdit { border: 1px solid %2; border-radius: 6px; padding: 8px 11px; background: %3;
            selection-background-color: %4; selection-color: %9; }
        QLineEdit:focus { border: 2px solid %4; padding: 7px 10px; }
        #placementSegments QToolButton { border: 1px solid %2; border-left: none; color: %5;
            background: transparent; font-weight: 600; padding: 0 6px; }
        #placementSegments QToolButton[edge="first"] { border-left: 1px solid %2;
            border-top-left-radius: 20px; border-bottom-left-radius: 20px; }
        #placementSegments QToolButton[edge="last"] {
            border-top-right-radius: 20px; border-bottom-right-radius: 20px; }
        #placementSegments QToolButton:hover { background: %6; }
        #placementSegments QToolButton:checked { background: %7; color: %4; }
        #placementSegments QToolButton:checked:focus { background: %8; }
        #targetBox { border: 1px solid %10; border-radius: 8px; background: %3; }
        #targetBox QListView { border: none; background: transparent; }
        #noTargets { color: %1; }
    )")
        .arg(css(c.secondary), css(c.outline), css(c.surface), css(c.primary), css(text),
             css(hover), css(c.primaryContainer), css(c.primaryContainer.darker(110)),
             css(c.onPrimary))
        .arg(css(QColor::fromRgba(lightGrey)));
}

// Grows with its content, so the dialog opens without a scroll bar when the screen has room.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        QSize size = widget() ? widget()->sizeHint() : QSize();
        size.rwidth() += verticalScrollBar()->sizeHint().width();
        return size + QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

} // namespace

// The rows the target list shows: the outline flattened down through the dialog's expanded
// items. Only the visible rows are kept; the view paints them, so no row is a widget.
class AddOutlineItemDialog::TargetRowModel final : public QAbstractListModel {
public:
    TargetRowModel(const OutlineList& items, const std::unordered_set<OutlineItemPtr>& expanded,
                   QObject* parent)
        : QAbstractListModel(parent) {
        _appendRows(_rows, items, 0, expanded);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index,
                        CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        const Row& row = _rows[std::size_t(index.row())];
        const OutlineItem& item = *row.item;
        const bool untitled = OutlineItem::isBlankTitle(item.title);
        const QString title = untitled ? AddOutlineItemDialog::tr("Untitled item") : item.title;
        switch (role) {
        case Qt::DisplayRole:
            return title;
        case Qt::AccessibleTextRole:
            return item.page ? AddOutlineItemDialog::tr("%1, page %2").arg(title).arg(*item.page)
                             : title;
        case Qt::AccessibleDescriptionRole:
            if (item.children.empty()) {
                return {};
            }
            return row.expanded ? AddOutlineItemDialog::tr("Expanded")
                                : AddOutlineItemDialog::tr("Collapsed");
        case Qt::ForegroundRole:
            if (untitled) {
                return Theme::scheme().secondary;
            }
            return {};
        case pageTextRole:
            if (item.page) {
                return AddOutlineItemDialog::tr("Page %1").arg(*item.page);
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

    const OutlineItemPtr& item(int row) const { return _rows[std::size_t(row)].item; }

    int rowOf(const OutlineItemPtr& item) const {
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
        const OutlineItemPtr item = toggled.item;
        int end = row + 1;
        while (end < int(_rows.size()) && _rows[std::size_t(end)].depth > depth) {
            ++end;
        }
        if (end > row + 1) {
            beginRemoveRows({}, row + 1, end - 1);
            _rows.erase(_rows.begin() + row + 1, _rows.begin() + end);
            endRemoveRows();
        }
        if (_rows[std::size_t(row)].expanded) {
            std::vector<Row> below;
            _appendRows(below, item->children, depth + 1, expanded);
            if (!below.empty()) {
                beginInsertRows({}, row + 1, row + int(below.size()));
                _rows.insert(_rows.begin() + row + 1, std::make_move_iterator(below.begin()),
                             std::make_move_iterator(below.end()));
                endInsertRows();
            }
        }
        emit dataChanged(index(row), index(row));
    }

private:
    struct Row {
        OutlineItemPtr item;
        int depth = 0;
        bool expanded = false;
    };

    static void _appendRows(std::vector<Row>& rows, const OutlineList& items, int depth,
                            const std::unordered_set<OutlineItemPtr>& expanded) {
        for (const OutlineItemPtr& item : items) {
            const bool open = !item->children.empty() && expanded.contains(item);
            rows.push_back({item, depth, open});
            if (open) {
                _appendRows(rows, item->children, depth + 1, expanded);
            }
        }
    }

    std::vector<Row> _rows;
};

// Paints a target row: expand button, radio mark, title and page. The chosen target is the
// view's selected row.
class AddOutlineItemDialog::TargetRowDelegate final : public QStyledItemDelegate {
public:
    explicit TargetRowDelegate(QObject* parent)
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
        p->save();
        p->setRenderHint(QPainter::Antialiasing);

        const QRectF back = QRectF(option.rect).adjusted(4, 2, -4, -2);
        QColor fill = c.primaryContainer;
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
            p->drawRoundedRect(back.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }

        const QRect slot = expandSlot(option.rect, depth);
        if (index.data(hasChildrenRole).toBool()) {
            const QIcon& icon = index.data(expandedRole).toBool() ? _collapseIcon : _expandIcon;
            icon.paint(p, slot.adjusted(6, 6, -6, -6));
        }

        const QRect content = rowContent(option.rect, depth);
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
            const QRect slot = expandSlot(option.rect, index.data(depthRole).toInt());
            if (slot.contains(event->pos())) {
                QToolTip::showText(event->globalPos(),
                                   index.data(expandedRole).toBool()
                                       ? AddOutlineItemDialog::tr("Collapse")
                                       : AddOutlineItemDialog::tr("Expand"),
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

// The list of target rows. It never changes the selection by itself: the dialog selects the
// chosen target, so a click on an expand button leaves the choice alone.
class AddOutlineItemDialog::TargetListView final : public QListView {
public:
    std::function<void(const QModelIndex&)> onChoose;
    std::function<void(const QModelIndex&)> onToggle;

    explicit TargetListView(QWidget* parent = nullptr) : QListView(parent) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_Hover);
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex&,
                                                         const QEvent*) const override {
        return QItemSelectionModel::NoUpdate;
    }

    void mousePressEvent(QMouseEvent* event) override {
        _pressed = indexAt(event->position().toPoint());
        QListView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QListView::mouseReleaseEvent(event);
        const QPoint at = event->position().toPoint();
        const QModelIndex index = indexAt(at);
        if (event->button() != Qt::LeftButton || !index.isValid() || index != _pressed) {
            return;
        }
        _pressed = QPersistentModelIndex();
        const bool onExpandButton =
            index.data(hasChildrenRole).toBool() &&
            expandSlot(visualRect(index), index.data(depthRole).toInt()).contains(at);
        (onExpandButton ? onToggle : onChoose)(index);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const QModelIndex current = currentIndex();
        const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (current.isValid() && modifiers == Qt::NoModifier) {
            const bool hasChildren = current.data(hasChildrenRole).toBool();
            const bool expanded = current.data(expandedRole).toBool();
            switch (event->key()) {
            case Qt::Key_Space:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                onChoose(current);
                event->accept();
                return;
            case Qt::Key_Right:
                if (hasChildren && !expanded) {
                    onToggle(current);
                } else if (hasChildren) {
                    setCurrentIndex(model()->index(current.row() + 1, 0));
                }
                event->accept();
                return;
            case Qt::Key_Left:
                if (expanded) {
                    onToggle(current);
                } else {
                    // Up to the parent, as in a tree.
                    const int depth = current.data(depthRole).toInt();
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
        QListView::keyPressEvent(event);
    }

private:
    QPersistentModelIndex _pressed;
};

AddOutlineItemDialog::AddOutlineItemDialog(const OutlineList& items, int pageCount, QWidget* parent)
    : QDialog(parent), _items(items), _pageCount(pageCount) {
    setWindowTitle(tr("Add outline item"));
    setAccessibleName(tr("Add outline item"));
    setModal(true);

    const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    auto* column = new QVBoxLayout(this);
    // The content's scroll bar takes its room out of the right margin.
    column->setContentsMargins(24, 18, std::max(0, 24 - scrollBarWidth), 20);
    column->setSpacing(14);

    auto* heading = new QLabel(tr("Add outline item"));
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 19px;"));
    column->addWidget(heading);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("addItemContent"));
    content->setFixedWidth(contentWidth);
    content->setStyleSheet(contentStyleSheet(palette().color(QPalette::WindowText)));
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);

    auto labelled = [&](const QString& text, QLineEdit* field) {
        auto* label = new QLabel(text);
        label->setObjectName(QStringLiteral("fieldLabel"));
        label->setBuddy(field);
        field->setAccessibleName(text);
        fields->addWidget(label);
        fields->addSpacing(6);
        fields->addWidget(field);
    };
    _titleField = new QLineEdit;
    labelled(tr("Title"), _titleField);
    _titleField->installEventFilter(this);
    fields->addSpacing(12);

    _pageField = new QLineEdit;
    _pageField->setInputMethodHints(Qt::ImhDigitsOnly);
    labelled(tr("Page"), _pageField);
    if (pageCount >= 1) {
        const QString range = QStringLiteral("1-%1").arg(pageCount);
        auto* supporting = new QLabel(range);
        supporting->setObjectName(QStringLiteral("supportingText"));
        _pageField->setAccessibleDescription(range);
        fields->addSpacing(4);
        fields->addWidget(supporting);
    }
    fields->addSpacing(16);
    fields->addWidget(_makePlacementControl());
    fields->addWidget(_makeTargetArea());
    fields->addStretch(1);

    _scroll = new FittingScrollArea;
    _scroll->setWidget(content);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setMinimumWidth(contentWidth + scrollBarWidth);
    _scroll->setMinimumHeight(120);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(_scroll, 1);

    auto* buttons = new QHBoxLayout;
    // Right edges in line with the content's, not with its scroll bar.
    buttons->setContentsMargins(0, 6, std::min(24, scrollBarWidth), 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _cancelButton = new QPushButton(tr("Cancel"));
    _cancelButton->setObjectName(QStringLiteral("textButton"));
    _cancelButton->setAutoDefault(false);
    _addButton = new QPushButton(tr("Add"));
    _addButton->setObjectName(QStringLiteral("filledButton"));
    _addButton->setDefault(true);
    connect(_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_addButton, &QPushButton::clicked, this, [this] { _submit(); });
    buttons->addWidget(_cancelButton);
    buttons->addWidget(_addButton);
    column->addLayout(buttons);

    setTabOrder(_titleField, _pageField);
    QWidget* previous = _pageField;
    for (QToolButton* button : _segments) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, _targetList);
    setTabOrder(_targetList, _cancelButton);
    setTabOrder(_cancelButton, _addButton);

    _refresh();
    // The dialog itself holds the focus at first, so no field is focused and Tab reaches the
    // title first.
    setFocus();
}

QWidget* AddOutlineItemDialog::_makePlacementControl() {
    auto* segmentRow = new QWidget;
    segmentRow->setObjectName(QStringLiteral("placementSegments"));
    segmentRow->setAccessibleName(tr("Placement"));
    auto* segments = new QHBoxLayout(segmentRow);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    _segmentGroup = new QButtonGroup(this);
    _segmentGroup->setExclusive(true);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        auto* button = new QToolButton;
        button->setText(segmentLabel(placements[i]));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(18, 18));
        button->setFixedHeight(40);
        // Equal widths, whatever the labels.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        if (i == 0) {
            button->setProperty("edge", QStringLiteral("first"));
        } else if (i + 1 == placements.size()) {
            button->setProperty("edge", QStringLiteral("last"));
        }
        button->installEventFilter(this);
        _segmentGroup->addButton(button, int(i));
        segments->addWidget(button, 1);
        _segments[i] = button;
    }
    connect(_segmentGroup, &QButtonGroup::idClicked, this,
            [this](int id) { _choosePlacement(placements[std::size_t(id)]); });
    return segmentRow;
}

QWidget* AddOutlineItemDialog::_makeTargetArea() {
    _targetArea = new QWidget;
    auto* area = new QVBoxLayout(_targetArea);
    area->setContentsMargins(0, 14, 0, 0);
    _targetBox = new QFrame;
    _targetBox->setObjectName(QStringLiteral("targetBox"));
    auto* box = new QVBoxLayout(_targetBox);
    box->setContentsMargins(1, 4, 1, 4);
    _targetRows = new TargetRowModel(_items, _expandedTargets, this);
    _targetList = new TargetListView;
    _targetList->setAccessibleName(tr("Target item"));
    _targetList->setItemDelegate(new TargetRowDelegate(_targetList));
    _targetList->setModel(_targetRows);
    _targetList->onChoose = [this](const QModelIndex& index) {
        _chooseTarget(_targetRows->item(index.row()));
    };
    _targetList->onToggle = [this](const QModelIndex& index) {
        _toggleTargetExpanded(_targetRows->item(index.row()));
    };
    _noTargets = new QLabel(tr("No outline items yet."));
    _noTargets->setObjectName(QStringLiteral("noTargets"));
    _noTargets->setAlignment(Qt::AlignCenter);
    box->addWidget(_targetList);
    box->addWidget(_noTargets);
    _targetList->setVisible(!_items.empty());
    _noTargets->setVisible(_items.empty());
    area->addWidget(_targetBox);
    _targetArea->hide();
    return _targetArea;
}

QCoro::Task<std::optional<AddOutlineItemRequest>>
AddOutlineItemDialog::ask(QWidget* parent, const OutlineList& items, int pageCount) {
    QPointer<AddOutlineItemDialog> dialog = new AddOutlineItemDialog(items, pageCount, parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return std::nullopt;
    }
    auto request = dialog->request();
    dialog->deleteLater();
    co_return request;
}

bool AddOutlineItemDialog::canSubmit() const {
    return !needsTarget(_placement) || _target != nullptr;
}

QToolButton* AddOutlineItemDialog::segment(AddItemPlacement placement) const {
    const auto found = std::find(placements.begin(), placements.end(), placement);
    return found == placements.end() ? nullptr : _segments[std::size_t(found - placements.begin())];
}

QListView* AddOutlineItemDialog::targetList() const {
    return _targetList;
}

bool AddOutlineItemDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Enter in the title goes on to the page instead of pressing the default button.
    if (watched == _titleField && modifiers == Qt::NoModifier &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        _pageField->setFocus(Qt::TabFocusReason);
        return true;
    }
    const auto found = std::find(_segments.begin(), _segments.end(), watched);
    if (found != _segments.end() && modifiers == Qt::NoModifier &&
        (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
        const auto index = int(found - _segments.begin()) + (key->key() == Qt::Key_Left ? -1 : 1);
        if (index >= 0 && index < int(_segments.size())) {
            _choosePlacement(placements[std::size_t(index)]);
            _segments[std::size_t(index)]->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AddOutlineItemDialog::showEvent(QShowEvent* event) {
    // The window below may have changed size since the dialog was made.
    _targetBox->setFixedHeight(_targetBoxHeight());
    QDialog::showEvent(event);
}

void AddOutlineItemDialog::_choosePlacement(AddItemPlacement placement) {
    _placement = placement;
    if (!needsTarget(placement)) {
        _target.reset();
    }
    _refresh();
}

void AddOutlineItemDialog::_chooseTarget(const OutlineItemPtr& item) {
    _target = item;
    _refresh();
}

void AddOutlineItemDialog::_toggleTargetExpanded(const OutlineItemPtr& item) {
    if (!_expandedTargets.erase(item)) {
        _expandedTargets.insert(item);
    }
    const int row = _targetRows->rowOf(item);
    if (row >= 0) {
        _targetRows->updateExpansion(row, _expandedTargets);
    }
    _showChosenTarget();
}

void AddOutlineItemDialog::_submit() {
    if (!canSubmit()) {
        return;
    }
    AddOutlineItemRequest request;
    request.title = OutlineItem::trimTitle(_titleField->text());
    if (const std::optional<int> page = PageNumber::parse(_pageField->text())) {
        request.page = PageNumber::clamp(*page, _pageCount);
    }
    request.placement = _placement;
    request.target = _target;
    _request = std::move(request);
    accept();
}

void AddOutlineItemDialog::_refresh() {
    const QIcon check = Icons::icon(Icons::Kind::check, Theme::scheme().primary, 18);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        QToolButton* button = _segments[i];
        const bool chosen = placements[i] == _placement;
        button->setChecked(chosen);
        button->setIcon(chosen ? check : QIcon());
        // One tab stop for the whole row; the arrow keys move within it.
        button->setFocusPolicy(chosen ? Qt::TabFocus : Qt::NoFocus);
    }
    const bool showTargets = needsTarget(_placement);
    if (_targetArea->isHidden() == showTargets) {
        if (showTargets) {
            _targetBox->setFixedHeight(_targetBoxHeight());
        }
        _targetArea->setVisible(showTargets);
        // The scroll area's wish follows its content, which the dialog's layout cannot see.
        _scroll->updateGeometry();
        if (isVisible()) {
            adjustSize();
        }
    }
    _showChosenTarget();
    _addButton->setEnabled(canSubmit());
}

void AddOutlineItemDialog::_showChosenTarget() {
    QItemSelectionModel* selection = _targetList->selectionModel();
    const int row = _target ? _targetRows->rowOf(_target) : -1;
    if (row < 0) {
        selection->clearSelection();
        return;
    }
    // The current row stays where the keyboard left it.
    selection->select(_targetRows->index(row), QItemSelectionModel::ClearAndSelect);
}

int AddOutlineItemDialog::_targetBoxHeight() const {
    int windowHeight = 0;
    if (const QWidget* over = parentWidget()) {
        windowHeight = over->window()->height();
    } else if (const QScreen* current = screen()) {
        windowHeight = current->geometry().height();
    }
    return std::min(int(windowHeight * targetBoxShare), maxTargetBoxHeight);
}

} // namespace quirewell
