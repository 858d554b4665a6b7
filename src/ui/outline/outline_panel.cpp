/*
 * Builds the outline card from a header, a find bar, a line about document-wide changes, and a
 * body that shows either a hint or the list. User input leaves through the callbacks in _actions,
 * from buttons, window shortcuts and the find field. State comes back through setInputs, which
 * stores the inputs, updates the widgets and hands the list its share. Commands on an item act on
 * the row holding the focus, or else on the selected item. Several handlers therefore read _inputs
 * or _list when they run, not when they are connected.
 */
#include "ui/outline/outline_panel.h"

#include "ui/icons.h"
#include "ui/outline/outline_row.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quirewell {

namespace {

QToolButton* headerButton(Icons::Kind kind, const QString& tip) {
    return Icons::button(Icons::icon(kind, Theme::scheme().primary), tip);
}

// "Undo rename": what the button's next press would do, also for screen readers.
void describe(QToolButton* button, const QString& verb, const QString& step) {
    // With no step the tip is the bare verb and the button ends up disabled, so an empty step is
    // how a caller says there is nothing to undo or redo.
    const QString tip = step.isEmpty() ? verb : verb + u' ' + step;
    if (button->toolTip() != tip) {
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
    button->setEnabled(!step.isEmpty());
}

} // namespace

// The order of the calls below is the order on screen. The header's handlers use _findField and
// _list, which are made after it, so nothing may trigger them before the constructor is through.
OutlinePanel::OutlinePanel(OutlinePanelActions actions, QWidget* parent)
    : QFrame(parent), _actions(std::move(actions)) {
    setAccessibleName(tr("Outline"));
    auto* column = new QVBoxLayout(this);
    // Inside the card's 1 px border, which the content must not cover.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addLayout(_makeHeader());
    column->addWidget(_makeFindBar());
    auto* divider = new QFrame;
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    // While changes are shown: a change of the whole document, above its items.
    _labelsChanged = new QLabel(tr("Page numbers changed"));
    _labelsChanged->setObjectName(QStringLiteral("cardHint"));
    _labelsChanged->setContentsMargins(20, 8, 20, 0);
    _labelsChanged->hide();
    column->addWidget(_labelsChanged);
    // Only the body stretches, so it takes the height the other parts leave.
    column->addWidget(_makeBody(), 1);
    _addShortcuts();
}

QLayout* OutlinePanel::_makeHeader() {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 14, 10);
    header->setSpacing(2);
    auto* title = new QLabel(tr("Outline"));
    title->setObjectName(QStringLiteral("panelTitle"));
    _find = headerButton(Icons::Kind::search, tr("Find in titles (Ctrl+F)"));
    connect(_find, &QToolButton::clicked, this, [this] {
        // Opening comes first, so that the callback can have the bar shown before the field takes
        // the focus. This callback may be unset; those called without a check, such as onUndo,
        // must be set.
        if (_actions.onOpenFind) {
            _actions.onOpenFind();
        }
        _findField->setFocus(Qt::ShortcutFocusReason);
        _findField->selectAll();
    });
    _expandAll = headerButton(Icons::Kind::expandAll, tr("Expand all (Ctrl+Shift+Plus)"));
    connect(_expandAll, &QToolButton::clicked, this, [this] { _actions.onExpandAll(); });
    _collapseAll = headerButton(Icons::Kind::collapseAll, tr("Collapse all (Ctrl+Shift+Minus)"));
    connect(_collapseAll, &QToolButton::clicked, this, [this] { _actions.onCollapseAll(); });
    _undo = headerButton(Icons::Kind::undo, tr("Undo"));
    connect(_undo, &QToolButton::clicked, this, [this] { _actions.onUndo(); });
    _redo = headerButton(Icons::Kind::redo, tr("Redo"));
    connect(_redo, &QToolButton::clicked, this, [this] { _actions.onRedo(); });
    _addItem =
        new QPushButton(Icons::icon(Icons::Kind::plus, Theme::scheme().primary), tr("Add item"));
    _addItem->setObjectName(QStringLiteral("textButton"));
    // Inside a dialog an auto-default button would be pressed by Enter typed in a field.
    _addItem->setAutoDefault(false);
    // Clicking or tabbing to this button takes the focus out of the row, so focusedItem() can be
    // empty by now. _keyboardItem still holds the item that was being edited.
    connect(_addItem, &QPushButton::clicked, this,
            [this] { _actions.onAddItem(_keyboardItem ? _keyboardItem : _inputs.selectedItem); });
    // Runs on focus changes in the whole application. Going from the title of item A to the Add
    // button keeps A; going to the find field, or out of the application (now is null), forgets
    // it, and the button falls back to the selected item.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (const OutlineItemPtr item = _list->focusedItem()) {
            _keyboardItem = item;
        } else if (now != _addItem) {
            _keyboardItem.reset();
        }
    });
    // Only for documents with printed page numbers.
    _typePrinted = new QCheckBox(tr("Type printed page numbers"));
    _typePrinted->setToolTip(
        tr("Page numbers typed in the outline are the numbers printed on the pages"));
    _typePrinted->hide();
    // toggled also fires when code changes the box, which is why setInputs blocks signals around
    // setChecked. The callback gets no value, so an extra call would count as another toggle.
    connect(_typePrinted, &QCheckBox::toggled, this, [this] {
        if (_actions.onToggleTypePrinted) {
            _actions.onToggleTypePrinted();
        }
    });
    header->addWidget(title, 1);
    header->addWidget(_typePrinted);
    header->addSpacing(8);
    for (QWidget* w :
         std::initializer_list<QWidget*>{_find, _expandAll, _collapseAll, _undo, _redo}) {
        header->addWidget(w);
    }
    header->addSpacing(8);
    header->addWidget(_addItem);
    return header;
}

QWidget* OutlinePanel::_makeFindBar() {
    _findBar = new QWidget;
    auto* findRow = new QHBoxLayout(_findBar);
    findRow->setContentsMargins(20, 0, 14, 10);
    _findField = new QLineEdit;
    _findField->setPlaceholderText(tr("Find in titles"));
    _findField->setAccessibleName(tr("Find in titles"));
    _findField->setClearButtonEnabled(true);
    // Lets eventFilter see Enter and Escape before the field does.
    _findField->installEventFilter(this);
    // textEdited, unlike textChanged, stays silent when setInputs calls setText, so text coming
    // from the inputs isn't reported back as typing.
    connect(_findField, &QLineEdit::textEdited, this,
            [this](const QString& text) { _actions.onFindTextChanged(text); });
    _findCount = new QLabel;
    _findCount->setObjectName(QStringLiteral("cardHint"));
    // Counts narrower than this leave the width of the field alone as they change.
    _findCount->setMinimumWidth(90);
    _findClose = headerButton(Icons::Kind::close, tr("Close find (Escape)"));
    connect(_findClose, &QToolButton::clicked, this, [this] { _actions.onCloseFind(); });
    findRow->addWidget(_findField, 1);
    findRow->addWidget(_findCount);
    findRow->addWidget(_findClose);
    // Shown while find is open.
    _findBar->hide();
    return _findBar;
}

QWidget* OutlinePanel::_makeBody() {
    _body = new QStackedWidget;
    _empty = new QLabel;
    _empty->setObjectName(QStringLiteral("cardHint"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    // The list keeps a reference to _actions, not a copy, so it must be given the member and not a
    // temporary.
    _list = new OutlineListView(_actions);
    _body->addWidget(_empty);
    _body->addWidget(_list);
    return _body;
}

void OutlinePanel::_addShortcuts() {
    // Shortcuts work wherever the focus is in the window; those on an item need one.
    _shortcut({QKeySequence::Undo}, [this] { _actions.onUndo(); });
    // Undo and redo call their callbacks directly, not through the buttons, so these can be called
    // with nothing to undo or redo.
    _shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
              [this] { _actions.onRedo(); });
    // Qt tells the main Return key from the keypad's Enter, so both are listed.
    _shortcut({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
              [this] { _addNextTo(false); });
    _shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Enter)},
              [this] { _addNextTo(true); });
    _shortcut({QKeySequence(Qt::ALT | Qt::Key_Up)}, [this] { _keyMove(OutlineKeyMove::up); });
    _shortcut({QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { _keyMove(OutlineKeyMove::down); });
    _shortcut({QKeySequence(Qt::ALT | Qt::Key_Right)},
              [this] { _keyMove(OutlineKeyMove::indent); });
    _shortcut({QKeySequence(Qt::ALT | Qt::Key_Left)},
              [this] { _keyMove(OutlineKeyMove::outdent); });
    _shortcut({QKeySequence(Qt::CTRL | Qt::Key_Delete)}, [this] {
        if (const OutlineItemPtr item = _currentItem()) {
            _actions.onRemoveItem(item);
        }
    });
    _shortcut({QKeySequence(Qt::CTRL | Qt::Key_B)}, [this] {
        if (const OutlineItemPtr item = _currentItem()) {
            _actions.onToggleBold(item);
        }
    });
    _shortcut({QKeySequence(Qt::CTRL | Qt::Key_I)}, [this] {
        if (const OutlineItemPtr item = _currentItem()) {
            _actions.onToggleItalic(item);
        }
    });
    // Goes through the button, and click() does nothing on a disabled one, so Ctrl+F has no effect
    // while no items are listed.
    _shortcut({QKeySequence::Find}, [this] { _find->click(); });
    _shortcut({QKeySequence(Qt::Key_F3)}, [this] {
        if (_inputs.findOpen) {
            _actions.onFindNext();
        }
    });
    _shortcut({QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] {
        if (_inputs.findOpen) {
            _actions.onFindPrevious();
        }
    });
    // On many layouts plus is typed as Shift and the equals key, and Qt may report either key;
    // minus and underscore are paired below for the same reason.
    _shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal)},
              [this] { _actions.onExpandAll(); });
    _shortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Minus),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Underscore)},
              [this] { _actions.onCollapseAll(); });
}

// Plain text for display, not derived from the bindings: a key changed in _addShortcuts or
// eventFilter must be changed here too.
std::vector<std::pair<QString, QString>> OutlinePanel::shortcuts() {
    return {
        {tr("Ctrl+Z"), tr("Undo")},
        {tr("Ctrl+Shift+Z, Ctrl+Y"), tr("Redo")},
        {tr("Ctrl+Enter"), tr("Add an item after the current one")},
        {tr("Ctrl+Shift+Enter"), tr("Add a child to the current item")},
        {tr("Alt+Up, Alt+Down"), tr("Move the item among its siblings")},
        {tr("Alt+Right"), tr("Make the item a child of the one above it")},
        {tr("Alt+Left"), tr("Make the item follow its parent")},
        {tr("Ctrl+Delete"), tr("Remove the item")},
        {tr("Ctrl+B, Ctrl+I"), tr("Make the item bold or italic in the PDF")},
        {tr("Up, Down"), tr("The same field of the item above or below")},
        {tr("Enter"), tr("From the title to the page field")},
        {tr("Ctrl+F"), tr("Find in titles")},
        {tr("Enter, F3"), tr("Next match")},
        {tr("Shift+Enter, Shift+F3"), tr("Previous match")},
        {tr("Escape"), tr("Close find")},
        {tr("Ctrl+Shift+Plus"), tr("Expand all")},
        {tr("Ctrl+Shift+Minus"), tr("Collapse all")},
    };
}

// Makes one QShortcut per key sequence, each with its own copy of run. The document and busy state
// are checked at the key press, so they follow the latest inputs. If another active shortcut in
// the window has the same keys, Qt emits activatedAmbiguously instead and run is not called.
void OutlinePanel::_shortcut(const QList<QKeySequence>& keys, std::function<void()> run) {
    for (const QKeySequence& key : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, run] {
            if (_inputs.hasDocument && !_inputs.busy) {
                run();
            }
        });
    }
}

// Null when no row has the focus and nothing is selected; callers must check.
OutlineItemPtr OutlinePanel::_currentItem() const {
    if (OutlineItemPtr focused = _list->focusedItem()) {
        return focused;
    }
    return _inputs.selectedItem;
}

void OutlinePanel::_addNextTo(bool asChild) {
    const OutlineItemPtr item = _currentItem();
    if (!item) {
        return;
    }
    // The new item's title gets the focus only if the list already has an entry for it, so the
    // callback has to bring the inputs up to date before it returns. A null result leaves the
    // focus where it was.
    if (const OutlineItemPtr added = _actions.onAddNextTo(item, asChild)) {
        _list->focusField(added, false);
    }
}

void OutlinePanel::_keyMove(OutlineKeyMove move) {
    const OutlineItemPtr item = _currentItem();
    if (!item) {
        return;
    }
    // Both answers are taken before the move, which can change the rows. An item that is merely
    // selected is moved without pulling the focus into the list.
    const bool hadFocus = _list->focusedItem() == item;
    // hadFocus must be tested first: a focused item has a row, but a selected one out of sight may
    // have none, and rowFor would then give null.
    const bool pageField =
        hadFocus && QApplication::focusWidget() == _list->rowFor(item)->pageField();
    if (_actions.onKeyMove(item, move) && hadFocus) {
        // The row stays the item's, but a move between levels may rebuild it elsewhere.
        _list->focusField(item, pageField);
    }
}

// Returning true keeps Enter and Escape from going on to the field or to a surrounding dialog,
// which could press its default button or close.
bool OutlinePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _findField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            _actions.onCloseFind();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ShiftModifier) {
                _actions.onFindPrevious();
            } else {
                _actions.onFindNext();
            }
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void OutlinePanel::setScrollController(OutlineScrollController* controller) {
    _list->setScrollController(controller);
}

// The order matters: the old inputs are compared before they are replaced, the list is updated
// before any row is given the focus, and _lastMatch is read before it is overwritten.
void OutlinePanel::setInputs(const Inputs& inputs) {
    // Asked before the bar hides, which moves the focus on.
    const bool findClosedFromItsField =
        _inputs.findOpen && !inputs.findOpen && _findField->hasFocus();
    _inputs = inputs;
    _addItem->setEnabled(inputs.hasDocument);
    const bool listed = inputs.hasDocument && inputs.items && !inputs.items->empty();
    if (!inputs.hasDocument) {
        _empty->setText(tr("Load a PDF to create an outline."));
    } else if (!listed) {
        _empty->setText(tr("No outline items yet."));
    }
    // Undo and redo are left out on purpose of this loop: an outline emptied by a removal lists
    // nothing, yet the removal can still be undone.
    for (QToolButton* button : {_find, _expandAll, _collapseAll}) {
        button->setEnabled(listed);
    }
    describe(_undo, tr("Undo"), inputs.undoText);
    describe(_redo, tr("Redo"), inputs.redoText);

    _findBar->setVisible(inputs.findOpen);
    // setText moves the cursor to the end and drops the selection, so writing back the same text
    // would disturb someone typing in the middle of it.
    if (inputs.findOpen && _findField->text() != inputs.findText) {
        _findField->setText(inputs.findText);
    }
    QString count;
    if (inputs.findOpen && !inputs.findText.isEmpty() && inputs.findMatches) {
        // currentMatch counts from 0: 2 with 7 matches reads "3 of 7". With -1 the count reads "1
        // of 7", while current below stays null and no row is the current match.
        count = inputs.findMatches->empty() ? tr("No matches")
                                            : tr("%1 of %2")
                                                  .arg(std::max(inputs.currentMatch, 0) + 1)
                                                  .arg(inputs.findMatches->size());
    }
    _findCount->setText(count);
    _body->setCurrentWidget(listed ? static_cast<QWidget*>(_list) : _empty);
    const bool findShown = inputs.findOpen && !inputs.findText.isEmpty();
    OutlineItemPtr current;
    if (findShown && inputs.findMatches && inputs.currentMatch >= 0 &&
        inputs.currentMatch < int(inputs.findMatches->size())) {
        current = (*inputs.findMatches)[std::size_t(inputs.currentMatch)];
    }
    // The values are positional and must follow the order of OutlineListView::Inputs; swapping two
    // ints such as historyRevision and pageCount would still compile. The pointers are stored by
    // the list, so what they point to must live until the next call replaces them.
    _list->setInputs({listed ? inputs.items : nullptr, inputs.expandedItems, inputs.selectedItem,
                      inputs.changes, findShown ? inputs.findMatchSet : nullptr, current,
                      inputs.historyRevision, inputs.pageCount, inputs.pageLabels,
                      inputs.typePrinted, inputs.shapeRevision});
    // Changes of the whole document, above its items.
    QStringList documentChanges;
    // Null changes mean that changes are not being shown, so the line stays empty whatever the
    // flags say.
    if (inputs.changes != nullptr && inputs.pageLabelsChanged) {
        documentChanges << tr("Page numbers changed");
    }
    if (inputs.changes != nullptr && inputs.showOutlineChanged) {
        documentChanges << (inputs.showOutline ? tr("Opens with the outline shown")
                                               : tr("Opens without the outline shown"));
    }
    const QString changed = documentChanges.join(QStringLiteral(" \u00b7 "));
    if (_labelsChanged->text() != changed && !changed.isEmpty()) {
        _labelsChanged->setText(changed);
    }
    // isVisibleTo ignores whether the panel itself is shown. With isVisible, a label due to hide
    // while the panel is hidden would look hidden already, be skipped, and reappear with the
    // panel.
    if (_labelsChanged->isVisibleTo(this) != !changed.isEmpty()) {
        _labelsChanged->setVisible(!changed.isEmpty());
    }
    const bool labelled = inputs.pageLabels != nullptr && !inputs.pageLabels->empty() && listed;
    if (_typePrinted->isVisibleTo(this) != labelled) {
        _typePrinted->setVisible(labelled);
    }
    if (_typePrinted->isChecked() != inputs.typePrinted) {
        const QSignalBlocker blocker(_typePrinted);
        _typePrinted->setChecked(inputs.typePrinted);
    }
    // Each request value is honoured once, so later calls with the same value don't pull the focus
    // back. It is used up even if the item is null or has no row.
    if (inputs.fieldToFocus.request != _focusRequest) {
        _focusRequest = inputs.fieldToFocus.request;
        if (inputs.fieldToFocus.item) {
            _list->focusField(inputs.fieldToFocus.item, inputs.fieldToFocus.pageField);
        }
    }
    // Runs after the request above, so it has the last word on the focus. Find is closed by now
    // and current is null, hence the match remembered from the previous call; if it has no row,
    // the list itself takes the focus.
    if (findClosedFromItsField) {
        // The keyboard goes on from the match stopped on.
        if (!_lastMatch || !_list->focusField(_lastMatch, false)) {
            _list->setFocus(Qt::OtherFocusReason);
        }
    }
    _lastMatch = inputs.findOpen ? current : nullptr;
}

QString OutlinePanel::findCount() const {
    return _findCount->text();
}

// Empty while the list is shown, although the label may still hold an earlier hint.
QString OutlinePanel::emptyText() const {
    return _body->currentWidget() == _empty ? _empty->text() : QString();
}

void OutlinePanel::paintEvent(QPaintEvent*) {
    // A white card with rounded corners.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFFDEDED8), 1));
    p.setBrush(Qt::white);
    // A 1 px pen is centred on its path, so the half-pixel inset puts the border on whole pixels:
    // at a width of 300 the path runs from 0.5 to 299.5 and covers pixels 0 to 299.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace quirewell
