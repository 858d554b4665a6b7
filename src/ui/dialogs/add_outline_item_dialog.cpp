/*
 * Asks for a title, a page, a way of opening and a place in the outline, and hands them back as
 * one AddOutlineItemRequest. The dialog's state is _placement, _target and _expandedTargets:
 * handlers for the segments and the target list change these, then call _refresh or the list's own
 * update methods to bring the widgets in line. The placements array, the _segments buttons and the
 * button group's ids share one index. The page text is read by the same call for the note under
 * the field and for the request, so both tell the same story. The constructor builds all the
 * widgets before it chains the tab order and refreshes for the first time.
 */
#include "ui/dialogs/add_outline_item_dialog.h"

#include "ui/dialogs/ask_modally.h"
#include "ui/dialogs/dialog_parts.h"

#include "model/outline_walk.h"
#include "model/page_number.h"
#include "ui/dialogs/add_item_target_list.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace quirewell {

namespace {

constexpr int contentWidth = 520;
constexpr QRgb lightGrey = 0xFFDEDED8;
constexpr int maxTargetBoxHeight = 260;
constexpr double targetBoxShare = 0.32;

// The order here is the order on screen. An index into this array is also the index into _segments
// and the button's id in the group, so the three must change together.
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

// Bottom and top refer to the whole outline; the other placements are relative to an item and
// cannot be submitted without one.
bool needsTarget(AddItemPlacement placement) {
    return placement != AddItemPlacement::bottom && placement != AddItemPlacement::top;
}

// Written as #AARRGGBB, which style sheets understand, so a translucent colour such as the hover
// shade keeps its alpha.
QString css(const QColor& color) {
    return color.name(QColor::HexArgb);
}

// The placement segments are one choice of five: screen readers should hear radio buttons, not
// the check boxes that a checkable tool button otherwise presents.
class SegmentAccessible : public QAccessibleWidget {
public:
    explicit SegmentAccessible(QToolButton* button)
        : QAccessibleWidget(button, QAccessible::RadioButton) {}

    // The checked state is read from the button at each call, so it cannot lag behind _refresh.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    // Pressing goes through click(), so a screen reader's press reaches _choosePlacement through
    // the group's signal just as a mouse click does.
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            button()->click();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

private:
    QToolButton* button() const { return static_cast<QToolButton*>(widget()); }
};

// Qt asks this factory about objects all over the program. The property picks out the placement
// buttons; a null result leaves any other object to the other factories and Qt's defaults.
QAccessibleInterface* accessibleSegment(const QString& key, QObject* object) {
    if (key == QLatin1String("QToolButton") && object->property("placementSegment").isValid()) {
        return new SegmentAccessible(static_cast<QToolButton*>(object));
    }
    return nullptr;
}

// Outlined fields, the segmented placement control and the target box.
QString contentStyleSheet(const QColor& text) {
    const ColorScheme& c = Theme::scheme();
    QColor hover = c.primaryContainer;
    hover.setAlpha(110);
    // The first arg call fills %1 to %9 in one pass and leaves %10 for the second call, so a new
    // colour must keep markers and arguments in step. A focused line edit gains a pixel of border
    // and loses one of padding (1 + 8 = 2 + 7), so its text does not shift.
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
        #placementSegments QToolButton:focus { border: 3px solid %4; padding: 0 4px; }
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

// The items above `item`, from the top level down; none when the outline does not hold it.
std::optional<OutlineList> ancestorsOf(const OutlineList& items, const OutlineItemPtr& item) {
    // No item and an item outside the outline both give nullopt. A top-level item gives an empty
    // list instead, which means it was found and has nothing above it.
    if (!item) {
        return std::nullopt;
    }
    std::unordered_map<OutlineItemPtr, OutlineItemPtr> parents;
    walkOutline(items, [&](const OutlineItemPtr& visited, const OutlineList&, std::size_t,
                           const OutlineItemPtr& parent) {
        parents.emplace(visited, parent);
        // Stops at the item, so only what was visited before it is recorded; its ancestors are
        // among that.
        return visited == item ? OutlineWalk::stop : OutlineWalk::into;
    });
    if (!parents.contains(item)) {
        return std::nullopt;
    }
    OutlineList path;
    // Climbs from the item's parent until a null parent and puts each step in front. With A
    // holding B and B holding C, asking for C meets B, then A, and gives A, B.
    for (OutlineItemPtr up = parents[item]; up; up = parents[up]) {
        path.insert(path.begin(), up);
    }
    return path;
}

// Grows with its content, so the dialog opens without a scroll bar when the screen has room.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // QScrollArea caps its own size hint at a fixed amount of text, which would bring a scroll bar
    // even on a tall screen. This one asks for the content's full size plus the vertical bar and
    // the frame.
    QSize sizeHint() const override {
        QSize size = widget() ? widget()->sizeHint() : QSize();
        size.rwidth() += verticalScrollBar()->sizeHint().width();
        return size + QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

} // namespace

AddOutlineItemDialog::AddOutlineItemDialog(const OutlineList& items, int pageCount,
                                           OutlineItemPtr selected, QWidget* parent,
                                           PageLabels labels, bool typePrinted)
    : QDialog(parent), _items(items), _pageCount(pageCount), _labels(std::move(labels)),
      _typePrinted(typePrinted) {
    // A selected item that the outline does not hold is dropped, so it is never offered as a
    // target. The ancestors are looked up once here and used when the path to the item is opened.
    if (std::optional<OutlineList> above = ancestorsOf(_items, selected)) {
        _selected = std::move(selected);
        _selectedAncestors = std::move(*above);
    }
    setWindowTitle(tr("Add outline item"));
    setAccessibleName(tr("Add outline item"));
    setModal(true);

    const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    auto* column = new QVBoxLayout(this);
    // The content's scroll bar takes its room out of the right margin.
    column->setContentsMargins(24, 18, std::max(0, 24 - scrollBarWidth), 20);
    column->setSpacing(14);

    auto* heading = dialogTitle(tr("Add outline item"));
    column->addWidget(heading);
    column->addWidget(_makeScrollArea(_makeFields(), scrollBarWidth), 1);
    column->addLayout(_makeButtons(scrollBarWidth));
    // Runs after the layouts have taken the widgets in: Qt can chain the tab order only between
    // widgets of the same window.
    _chainTabOrder();

    // Sets the checked segment, the target area and the Add button for the starting placement. It
    // touches the segments, the list, the scroll area and the Add button, so all must exist by
    // now.
    _refresh();
    // What the user types first is the title.
    _titleField->setFocus();
}

QWidget* AddOutlineItemDialog::_makeFields() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("addItemContent"));
    content->setFixedWidth(contentWidth);
    content->setStyleSheet(contentStyleSheet(palette().color(QPalette::WindowText)));
    auto* fields = new QVBoxLayout(content);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(0);

    // The buddy ties the label to its field, and the accessible name lets a screen reader speak
    // the label's text when the field gets the focus.
    auto labelled = [&](const QString& text, QWidget* field) {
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
    // Printed page numbers may hold letters, such as "iv", so the digit keyboard is suggested only
    // when the document has none. This is a hint to input methods and rejects no text.
    if (_labels.empty()) {
        _pageField->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    labelled(tr("Page"), _pageField);
    // What the text gives, as the rows say it: the range, the page a printed number is on,
    // or why the item will have another page or none.
    _pageNote = new QLabel;
    _pageNote->setObjectName(QStringLiteral("supportingText"));
    _pageNote->setWordWrap(true);
    fields->addSpacing(4);
    fields->addWidget(_pageNote);
    connect(_pageField, &QLineEdit::textChanged, this, [this] { _showPageNote(); });
    // The field starts empty without a textChanged signal, so the first note has to be asked for.
    _showPageNote();
    fields->addSpacing(12);
    // The kinds that need no place from the view; a place is set from the viewport.
    _opens = new QComboBox;
    const auto named = [](const std::optional<OutlineTarget>& target) {
        const QString text = OutlineTarget::describe(target);
        return text.left(1).toUpper() + text.mid(1);
    };
    // This entry carries no data. _submit takes the missing value to mean that no way of opening
    // was chosen and leaves request.opens unset.
    _opens->addItem(named(std::nullopt));
    for (const OutlineTarget::Fit fit :
         {OutlineTarget::Fit::fit, OutlineTarget::Fit::fitH, OutlineTarget::Fit::fitV}) {
        OutlineTarget target;
        target.fit = fit;
        // The fit travels as an int in the entry's data; _submit casts it back.
        _opens->addItem(named(target), int(fit));
    }
    labelled(tr("Opens"), _opens);
    fields->addSpacing(16);
    fields->addWidget(_makePlacementControl());
    fields->addWidget(_makeTargetArea());
    fields->addStretch(1);
    return content;
}

QScrollArea* AddOutlineItemDialog::_makeScrollArea(QWidget* content, int scrollBarWidth) {
    _scroll = new FittingScrollArea;
    _scroll->setWidget(content);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself out of the tab order, which should stop only at the fields, the
    // list and the buttons.
    _scroll->setFocusPolicy(Qt::NoFocus);
    // The content has a fixed width and the horizontal bar is off, so a narrower area would cut
    // the fields off with no way to reach the rest.
    _scroll->setMinimumWidth(contentWidth + scrollBarWidth);
    _scroll->setMinimumHeight(120);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    _scroll->viewport()->setAutoFillBackground(false);
    return _scroll;
}

QLayout* AddOutlineItemDialog::_makeButtons(int scrollBarWidth) {
    auto* buttons = new QHBoxLayout;
    // Right edges in line with the content's, not with its scroll bar.
    buttons->setContentsMargins(0, 6, std::min(24, scrollBarWidth), 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    _cancelButton = textButton(tr("Cancel"));
    _addButton = new QPushButton(tr("Add"));
    _addButton->setObjectName(QStringLiteral("filledButton"));
    _addButton->setDefault(true);
    connect(_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_addButton, &QPushButton::clicked, this, [this] { _submit(); });
    buttons->addWidget(_cancelButton);
    buttons->addWidget(_addButton);
    return buttons;
}

// Follows the order on screen. All the segments are chained, though _refresh lets only the chosen
// one take the focus by Tab, so the chain holds whichever is chosen.
void AddOutlineItemDialog::_chainTabOrder() {
    setTabOrder(_titleField, _pageField);
    setTabOrder(_pageField, _opens);
    QWidget* previous = _opens;
    for (QToolButton* button : _segments) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, _targetList);
    setTabOrder(_targetList, _cancelButton);
    setTabOrder(_cancelButton, _addButton);
}

QWidget* AddOutlineItemDialog::_makePlacementControl() {
    // The factory serves the whole program, so the static makes the first dialog install it and
    // later ones find it in place.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleSegment);
        return true;
    }();
    Q_UNUSED(accessible);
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
        // Marked first: the accessible interface may be made as soon as the button changes.
        button->setProperty("placementSegment", true);
        button->setText(segmentLabel(placements[i]));
        button->setAccessibleName(button->text());
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(18, 18));
        button->setFixedHeight(40);
        // Equal widths, whatever the labels.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The style sheet rounds the outer corners by this property, so the first and last
        // segments look like the ends of one control.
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
    // idClicked is sent for clicks, not for the setChecked calls in _refresh, so refreshing the
    // buttons does not come back here.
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
    // The list keeps a reference to _expandedTargets rather than a copy. A change to the set
    // therefore has to be followed by updateExpansion, or the rows no longer match it.
    _targetList = new AddItemTargetList(_items, _expandedTargets, _labels);
    _targetList->setAccessibleName(tr("Target item"));
    // The list only reports what the user did. The dialog changes its own state and then tells the
    // list what to show.
    _targetList->onChoose = [this](OutlineItemPtr item) { _chooseTarget(item); };
    _targetList->onToggle = [this](OutlineItemPtr item) { _toggleTargetExpanded(item); };
    _noTargets = new QLabel(tr("No outline items yet."));
    _noTargets->setObjectName(QStringLiteral("noTargets"));
    _noTargets->setAlignment(Qt::AlignCenter);
    box->addWidget(_targetList);
    box->addWidget(_noTargets);
    _targetList->setVisible(!_items.empty());
    _noTargets->setVisible(_items.empty());
    area->addWidget(_targetBox);
    // Starts hidden to match a placement without a target; _refresh shows it when the placement
    // asks for one.
    _targetArea->hide();
    return _targetArea;
}

QCoro::Task<std::optional<AddOutlineItemRequest>>
AddOutlineItemDialog::ask(QWidget* parent, const OutlineList& items, int pageCount,
                          OutlineItemPtr selected, PageLabels labels, bool typePrinted) {
    return askModally(new AddOutlineItemDialog(items, pageCount, std::move(selected), parent,
                                               std::move(labels), typePrinted),
                      &AddOutlineItemDialog::request);
}

// Only a missing target holds the request back. An empty title or a page that cannot be read does
// not, and the note under the page field tells what becomes of the page.
bool AddOutlineItemDialog::canSubmit() const {
    return !needsTarget(_placement) || _target != nullptr;
}

QToolButton* AddOutlineItemDialog::segment(AddItemPlacement placement) const {
    const auto found = std::find(placements.begin(), placements.end(), placement);
    return found == placements.end() ? nullptr : _segments[std::size_t(found - placements.begin())];
}

// Gives the segments the arrow keys of a radio group: moving also chooses. Other keys and other
// watched widgets go on to QDialog.
bool AddOutlineItemDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrow keys can arrive with the keypad modifier set, which would fail the comparison with
    // NoModifier below.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const auto found = std::find(_segments.begin(), _segments.end(), watched);
    if (found != _segments.end() && modifiers == Qt::NoModifier &&
        (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
        // Counted from the segment that has the key press. Left on After (index 2) chooses Top
        // (1); Left on Bottom (0) gives -1, which the range check turns into no move.
        const auto index = int(found - _segments.begin()) + (key->key() == Qt::Key_Left ? -1 : 1);
        if (index >= 0 && index < int(_segments.size())) {
            _choosePlacement(placements[std::size_t(index)]);
            _segments[std::size_t(index)]->setFocus(Qt::TabFocusReason);
        }
        // Consumed at the ends of the row too, so that the button's own arrow handling does not
        // move the focus elsewhere.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AddOutlineItemDialog::keyPressEvent(QKeyEvent* event) {
    // Every field lets Return through to here, the target list after choosing its row.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // QDialog would click the default button, which does nothing while Add is disabled. This
        // way Return can lead to the target list instead.
        _submitFromKeyboard();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AddOutlineItemDialog::showEvent(QShowEvent* event) {
    // The window below may have changed size since the dialog was made.
    _targetBox->setFixedHeight(_targetBoxHeight());
    QDialog::showEvent(event);
}

// Switching among After, Before and Under keeps the target already chosen. Top and Bottom drop it,
// so going from After to Top and back to After offers the item selected in the outline, not the
// earlier choice.
void AddOutlineItemDialog::_choosePlacement(AddItemPlacement placement) {
    _placement = placement;
    const bool offer = needsTarget(placement) && !_target && _selected;
    if (!needsTarget(placement)) {
        _target.reset();
    } else if (offer) {
        _target = _selected;
        // Opened before the refresh, since showChosen finds no row for a target inside a collapsed
        // part.
        _openPathToSelected();
    }
    _refresh();
    if (offer) {
        // Once the refresh has shown the list.
        _targetList->reveal(_target);
    }
}

void AddOutlineItemDialog::_openPathToSelected() {
    // The rows below the highest item that was closed are made anew, with the rest of the path.
    OutlineItemPtr highestClosed;
    for (const OutlineItemPtr& ancestor : _selectedAncestors) {
        // insert reports true only for an ancestor that was still closed. The ancestors run from
        // the top down, so the first such one is the highest. With A open, B closed and C open on
        // the path, B is remembered and a single update at B brings back C and the rows below it.
        if (_expandedTargets.insert(ancestor).second && !highestClosed) {
            highestClosed = ancestor;
        }
    }
    if (highestClosed) {
        _targetList->updateExpansion(highestClosed);
    }
}

void AddOutlineItemDialog::_chooseTarget(const OutlineItemPtr& item) {
    _target = item;
    _refresh();
}

void AddOutlineItemDialog::_toggleTargetExpanded(const OutlineItemPtr& item) {
    // erase gives the number removed: 0 means that the item was closed, so it is opened instead.
    if (!_expandedTargets.erase(item)) {
        _expandedTargets.insert(item);
    }
    // The set must be changed first, because the list reads it to decide which rows to show or
    // hide.
    _targetList->updateExpansion(item);
    // The toggle may have hidden the target's row or brought it back, so the selection is set
    // again. A hidden target stays chosen and can still be submitted.
    _targetList->showChosen(_target);
}

// Gives no page for text that names none, and otherwise a page the document has: with 12 pages, a
// typed 40 becomes 12, as the note under the field announces.
std::optional<int> AddOutlineItemDialog::_typedPage() const {
    const std::optional<int> page =
        _labels.typed(_pageField->text(), _pageCount, _typePrinted).page;
    return page ? std::optional(PageNumber::clamp(*page, _pageCount)) : std::nullopt;
}

void AddOutlineItemDialog::_showPageNote() {
    const QString text = _pageField->text();
    // The same reading as in _typedPage, with the same arguments. If the two calls differed, the
    // note could promise another page than the request holds.
    const PageLabels::Typed typed = _labels.typed(text, _pageCount, _typePrinted);
    QString note;
    if (_pageCount < 1) {
        note = QString();
    } else if (PageNumber::isBlank(text)) {
        // For a blank field, a document of 12 pages shows "1-12". This is replaced by the printed
        // numbers of the first and last page when those are what the user types and both pages
        // have one.
        note = QStringLiteral("1-%1").arg(_pageCount);
        const std::optional<QString> first = _labels.labelOf(1);
        const std::optional<QString> last = _labels.labelOf(_pageCount);
        if (_typePrinted && first && last) {
            note = tr("As printed on the pages: %1 to %2").arg(*first, *last);
        } else if (!_labels.empty()) {
            note += tr(", or a printed number");
        }
    } else if (typed.unknown) {
        // Tested ahead of the general case below, so a number that no page carries gets its own
        // explanation rather than "Not a page number".
        note = tr("No page is printed \"%1\": the item will have no page").arg(text.trimmed());
    } else if (!typed.page) {
        note = tr("Not a page number: the item will have no page");
    } else if (*typed.page < 1 || *typed.page > _pageCount) {
        note = (*typed.page < 1 ? tr("Page %1 is before the first page: added as %2")
                                : tr("Page %1 is past the end: added as %2"))
                   .arg(*typed.page)
                   .arg(PageNumber::clamp(*typed.page, _pageCount));
    } else if (PageNumber::parse(text) == typed.page) {
        // The text and the result are the same number, so it was read as a PDF page and the
        // printed number is added where there is one. If 7 is printed on PDF page 11, typing 7 as
        // a printed number gives 11 instead and falls to the last case.
        const QString printed = PageLabels::shownBeside(&_labels, *typed.page);
        note = printed.isEmpty() ? tr("PDF page %1").arg(*typed.page)
                                 : tr("PDF page %1, printed page %2").arg(*typed.page).arg(printed);
    } else {
        note = typed.printedOn > 1
                   ? tr("Printed page %1 is PDF page %2, the first of %3 pages "
                        "printed so")
                         .arg(text.trimmed())
                         .arg(*typed.page)
                         .arg(typed.printedOn)
                   : tr("Printed page %1 is PDF page %2").arg(text.trimmed()).arg(*typed.page);
    }
    _pageNote->setText(note);
    // An empty note is hidden so that it leaves no blank line under the field.
    _pageNote->setVisible(!note.isEmpty());
    // The note is a separate label that never has the focus; as the field's description it reaches
    // screen readers at the field itself.
    _pageField->setAccessibleDescription(note);
}

void AddOutlineItemDialog::_submit() {
    // Checked here as well as through the button's enabled state, so no path can store a request
    // that lacks its target.
    if (!canSubmit()) {
        return;
    }
    AddOutlineItemRequest request;
    request.title = OutlineItem::trimTitle(_titleField->text());
    request.page = _typedPage();
    request.placement = _placement;
    request.target = _target;
    // Invalid data means the first entry, which sets no way of opening.
    if (const QVariant fit = _opens->currentData(); fit.isValid()) {
        OutlineTarget opens;
        opens.fit = OutlineTarget::Fit(fit.toInt());
        request.opens = opens;
    }
    // Stored before accept() ends the dialog, because ask() takes its answer from request().
    _request = std::move(request);
    accept();
}

// With a target still missing, Return moves the focus to the list where one can be chosen, instead
// of seeming to do nothing.
void AddOutlineItemDialog::_submitFromKeyboard() {
    if (canSubmit()) {
        _submit();
    } else if (_targetList->isVisible()) {
        _targetList->setFocus(Qt::TabFocusReason);
    }
}

// Brings the segments, the target area, the list's selection and the Add button in line with
// _placement and _target. Code that changes either calls this afterwards.
void AddOutlineItemDialog::_refresh() {
    const QIcon check = Icons::icon(Icons::Kind::check, Theme::scheme().primary);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        QToolButton* button = _segments[i];
        const bool chosen = placements[i] == _placement;
        // Qt ignores unchecking the checked button of an exclusive group; the old segment is
        // cleared when the chosen one is checked, wherever it comes in the loop.
        button->setChecked(chosen);
        button->setIcon(chosen ? check : QIcon());
        // One tab stop for the whole row; the arrow keys move within it.
        button->setFocusPolicy(chosen ? Qt::TabFocus : Qt::NoFocus);
    }
    const bool showTargets = needsTarget(_placement);
    // True when the area's state differs from what the placement needs. isHidden tells the area's
    // own setting; isVisible would be false for any widget until the dialog is on screen, which
    // includes the first call from the constructor.
    if (_targetArea->isHidden() == showTargets) {
        if (showTargets) {
            _targetBox->setFixedHeight(_targetBoxHeight());
        }
        _targetArea->setVisible(showTargets);
        // The scroll area's wish follows its content, which the dialog's layout cannot see.
        _scroll->updateGeometry();
        // Before the dialog is shown there is no placed window to adjust; its first size comes
        // from the layout.
        if (isVisible()) {
            _fitToContent();
        }
    }
    _targetList->showChosen(_target);
    _addButton->setEnabled(canSubmit());
}

void AddOutlineItemDialog::_fitToContent() {
    // As tall as the content wants, within the screen (adjustSize would stop at two thirds of
    // it), and centred again over the window below.
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Leaves 48 pixels of the screen's height free, whatever the content asks for.
    const QSize wanted = sizeHint().boundedTo(room.size() - QSize(0, 48));
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QPoint centre = over ? over->mapToGlobal(over->rect().center()) : geometry().center();
    // The width stays and the height only grows. A dialog that went from 480 to 700 pixels for the
    // target list keeps 700 when the list is hidden again, so it does not jump at each change of
    // placement.
    QRect placed(QPoint(0, 0), QSize(width(), std::max(height(), wanted.height())));
    placed.moveCenter(centre);
    // Centring over a window near a screen edge could put part of the dialog outside. On a screen
    // area from 0 to 1079, a dialog 700 pixels tall gets a top between 0 and 379.
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height()));
    setGeometry(placed);
}

// Takes a share of the height of the window below, or of the screen when there is no parent. With
// neither, the height is 0.
int AddOutlineItemDialog::_targetBoxHeight() const {
    int windowHeight = 0;
    if (const QWidget* over = parentWidget()) {
        windowHeight = over->window()->height();
    } else if (const QScreen* current = screen()) {
        windowHeight = current->geometry().height();
    }
    // A window 720 pixels high gives 230; one of 900 would give 288 and is held at 260.
    return std::min(int(windowHeight * targetBoxShare), maxTargetBoxHeight);
}

} // namespace quirewell
