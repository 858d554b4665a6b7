#include "ui/outline/outline_row.h"

#include "model/draft_change_set.h"
#include "model/page_number.h"
#include "model/saved_values.h"
#include "ui/icons.h"
#include "ui/outline/change_marker.h"
#include "ui/outline/outlined_field.h"
#include "ui/theme.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

namespace quirewell {

namespace {

constexpr int boxWidth = 28;
constexpr int boxHeight = 34;
constexpr int marginX = 6;
constexpr int marginY = 4;
constexpr int gap = 6;
constexpr int pageWidth = 78;
constexpr int buttonSize = 32;
constexpr QRgb plainBorder = 0xFFDEDED8;
// Find: a light amber for every match, a stronger one with a border for the match gone to.
constexpr QRgb matchFill = 0xFFFFF3C4;
constexpr QRgb matchCurrentFill = 0xFFFFE08A;
constexpr QRgb matchCurrentBorder = 0xFFB7791F;
// The marker's square stands this far in from the row's top and right edges.
constexpr int markerInset = 7;

// Colours offered for titles: dark enough to read on a reader's light side panel.
struct Swatch {
    const char* name;
    std::uint32_t color;
};
constexpr Swatch swatches[] = {
    {QT_TRANSLATE_NOOP("OutlineRow", "Red"), 0xC00000},
    {QT_TRANSLATE_NOOP("OutlineRow", "Orange"), 0xC05800},
    {QT_TRANSLATE_NOOP("OutlineRow", "Green"), 0x1E7B34},
    {QT_TRANSLATE_NOOP("OutlineRow", "Blue"), 0x0050B0},
    {QT_TRANSLATE_NOOP("OutlineRow", "Purple"), 0x6A2C91},
    {QT_TRANSLATE_NOOP("OutlineRow", "Grey"), 0x666666},
};

// The colour's square; the one in use carries a check, since the square stands where the menu
// would draw one.
QIcon swatchIcon(QColor color, bool chosen) {
    QPixmap square(16, 16);
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 0, 0, 60));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    if (chosen) {
        p.setPen(QPen(Qt::white, 2));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 10.5), QPointF(11.5, 5.5)}));
    }
    return QIcon(square);
}

// "red" for a colour offered, "#123456" for another.
QString colourName(std::uint32_t color) {
    for (const Swatch& swatch : swatches) {
        if (swatch.color == color) {
            return OutlineRow::tr(swatch.name).toLower();
        }
    }
    return QString::fromStdString(OutlineStyle::colorName(color));
}

// Made once: every row shows the same icons, and rows are made while scrolling.
const QIcon& icon(Icons::Kind kind) {
    static std::unordered_map<int, QIcon> icons;
    auto [entry, added] = icons.try_emplace(int(kind));
    if (added) {
        entry->second = Icons::icon(kind, Theme::scheme().secondary);
    }
    return entry->second;
}

QToolButton* iconButton(Icons::Kind kind, const QString& tip, QWidget* parent) {
    return Icons::button(icon(kind), tip, parent);
}

} // namespace

OutlineDragHandle::OutlineDragHandle(QWidget* parent) : QWidget(parent) {
    setToolTip(tr("Drag to reorder"));
    setAccessibleName(tr("Drag to reorder"));
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void OutlineDragHandle::setShown(bool shown) {
    if (_shown != shown) {
        _shown = shown;
        update();
    }
}

void OutlineDragHandle::paintEvent(QPaintEvent*) {
    if (!_shown) {
        return;
    }
    QPainter p(this);
    const QRect r((width() - 20) / 2, (height() - 20) / 2, 20, 20);
    icon(Icons::Kind::move).paint(&p, r);
}

void OutlineDragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _pressedAt = event->position().toPoint();
        _dragging = false;
    }
}

void OutlineDragHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!_pressedAt || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    // No long press and no threshold: the first movement starts the drag.
    if (!_dragging) {
        _dragging = true;
        emit dragStarted(*_pressedAt, global);
    }
    emit dragMoved(global);
}

void OutlineDragHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !_pressedAt) {
        return;
    }
    _pressedAt.reset();
    if (_dragging) {
        _dragging = false;
        emit dragEnded(event->globalPosition().toPoint());
    } else {
        emit tapped();
    }
}

OutlineRow::OutlineRow(OutlineItemPtr item, RowKey key, const OutlinePanelActions& actions,
                       QWidget* parent)
    : QWidget(parent), _item(std::move(item)), _key(key), _actions(actions) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    _handle = new OutlineDragHandle(this);
    connect(_handle, &OutlineDragHandle::tapped, this, [this] { _actions.onSelect(_item); });

    _expand = iconButton(Icons::Kind::chevronRight, tr("Expand"), this);
    connect(_expand, &QToolButton::clicked, this, [this] { _actions.onToggleExpanded(_item); });

    _title = new OutlinedField(tr("Title"), this);
    _page = new OutlinedField(tr("Page"), this);
    _title->installEventFilter(this);
    _page->installEventFilter(this);
    _page->setInputMethodHints(Qt::ImhDigitsOnly);
    _showFieldsOf(_item);
    // Connected after the text is set: only the user's changes are reported.
    connect(_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The repaint that follows brings the description up to date.
        _actions.onTitleChanged(_item, text);
    });
    connect(_title, &QLineEdit::returnPressed, _page,
            [this] { _page->setFocus(Qt::TabFocusReason); });
    connect(_page, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text that is no number (nor a printed page number) leaves the item without a page, as
        // the field says: keeping the page it had would save a value the field no longer
        // shows. A printed number that no page has keeps the page, and the field says that.
        const PageLabels::Typed typed = _typedPage(text);
        if (typed.unknown) {
            _showWarnings();
            _updateDescription();
            update();
            return;
        }
        _actions.onPageChanged(_item, typed.page);
    });

    _style = iconButton(Icons::Kind::style, tr("Style in the PDF"), this);
    connect(_style, &QToolButton::clicked, this, [this] {
        QMenu* menu = _styleMenu();
        menu->popup(_style->mapToGlobal(QPoint(0, _style->height())));
    });
    _openInPdf = iconButton(Icons::Kind::openInPdf, tr("Open in the PDF"), this);
    _openInPdf->setCheckable(true);
    connect(_openInPdf, &QToolButton::clicked, this,
            [this](bool open) { _actions.onSetOpenInPdf(_item, open); });
    _openInPdf->hide();
    _showPage = iconButton(Icons::Kind::target, tr("Show page"), this);
    connect(_showPage, &QToolButton::clicked, this, [this] { _actions.onShowPage(_item); });
    _addChild = iconButton(Icons::Kind::addChild, tr("Add child"), this);
    connect(_addChild, &QToolButton::clicked, this,
            [this] { _actions.onAddChild(*_state.siblings, _state.index); });
    _remove = iconButton(Icons::Kind::remove, tr("Remove"), this);
    connect(_remove, &QToolButton::clicked, this,
            [this] { _actions.onRemove(*_state.siblings, _state.index); });

    _expand->hide();
    _showLook();
}

std::array<QWidget*, 8> OutlineRow::focusChain() const {
    return {_expand, _title, _page, _style, _openInPdf, _showPage, _addChild, _remove};
}

QMenu* OutlineRow::_styleMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Style in the PDF"));
    const OutlineItemPtr item = _item;
    const OutlineStyle style = item->style;
    const auto set = [this, item](const OutlineStyle& to) { _actions.onSetStyle(item, to); };
    // Bold and italic turn on and off; the outline's own Ctrl+B and Ctrl+I do the same.
    const auto flag = [&](const QString& text, bool OutlineStyle::*on, Qt::Key key) {
        QAction* action = menu->addAction(text, [set, style, on] {
            OutlineStyle to = style;
            to.*on = !(to.*on);
            set(to);
        });
        action->setCheckable(true);
        action->setChecked(style.*on);
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setShortcutContext(Qt::WidgetShortcut);
    };
    flag(tr("Bold"), &OutlineStyle::bold, Qt::Key_B);
    flag(tr("Italic"), &OutlineStyle::italic, Qt::Key_I);
    menu->addSeparator();
    for (const Swatch& swatch : swatches) {
        QAction* colour =
            menu->addAction(swatchIcon(QColor::fromRgb(swatch.color), style.color == swatch.color),
                            tr(swatch.name), [set, style, swatch] {
                                OutlineStyle to = style;
                                to.color = swatch.color;
                                set(to);
                            });
        colour->setCheckable(true);
        colour->setChecked(style.color == swatch.color);
    }
    menu->addAction(tr("Other colour\u2026"), [this, set, style] {
        auto* dialog = new QColorDialog(
            style.color ? QColor::fromRgb(*style.color) : QColor(Qt::black), window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(tr("Title colour in the PDF"));
        connect(dialog, &QColorDialog::colorSelected, this, [set, style](const QColor& chosen) {
            OutlineStyle to = style;
            to.color = chosen.rgb() & 0xFFFFFF;
            set(to);
        });
        dialog->open();
    });
    menu->addSeparator();
    QAction* plain = menu->addAction(tr("Plain"), [set] { set(OutlineStyle()); });
    plain->setEnabled(!style.isPlain());
    return menu;
}

void OutlineRow::_showLook() {
    const OutlineStyle& style = _item->style;
    QFont font = this->font();
    font.setBold(style.bold);
    font.setItalic(style.italic);
    if (_title->font() != font) {
        _title->setFont(font);
    }
    QPalette palette = this->palette();
    if (style.color) {
        palette.setColor(QPalette::Text, QColor::fromRgb(*style.color));
    }
    if (_title->palette().color(QPalette::Text) != palette.color(QPalette::Text)) {
        _title->setPalette(palette);
    }
    QStringList said;
    if (style.bold) {
        said << tr("bold");
    }
    if (style.italic) {
        said << tr("italic");
    }
    if (style.color) {
        said << colourName(*style.color);
    }
    const QString styleTip = said.isEmpty()
                                 ? tr("Style in the PDF")
                                 : tr("Style in the PDF: %1").arg(said.join(QStringLiteral(", ")));
    if (_style->toolTip() != styleTip) {
        _style->setToolTip(styleTip);
        _style->setAccessibleName(styleTip);
    }
    const bool group = !_item->children.empty();
    if (_openInPdf->isVisibleTo(this) != group) {
        _openInPdf->setVisible(group);
    }
    if (_openInPdf->isChecked() == _item->closed) {
        _openInPdf->setChecked(!_item->closed);
    }
    // Apart from the checked state: a row made for a closed item starts unchecked already.
    const QIcon& state = icon(_item->closed ? Icons::Kind::closedInPdf : Icons::Kind::openInPdf);
    if (_openInPdf->icon().cacheKey() != state.cacheKey()) {
        _openInPdf->setIcon(state);
    }
    const QString openTip =
        _item->closed ? tr("Closed in the PDF: open it") : tr("Open in the PDF: close it");
    if (_openInPdf->toolTip() != openTip) {
        _openInPdf->setToolTip(openTip);
    }
    // Named for what it is; whether it is on, screen readers hear from its checked state.
    if (_openInPdf->accessibleName() != tr("Open in the PDF")) {
        _openInPdf->setAccessibleName(tr("Open in the PDF"));
    }
}

void OutlineRow::_showFieldsOf(const OutlineItemPtr& item) {
    const QString serial = QString::number(item->serial());
    _title->setObjectName(QStringLiteral("title-") + serial);
    _page->setObjectName(QStringLiteral("page-") + serial);
    _title->setText(item->title);
    _page->setText(item->page ? QString::number(*item->page) : QString());
    _title->setCursorPosition(0);
}

PageLabels::Typed OutlineRow::_typedPage(const QString& text) const {
    return _state.pageLabels != nullptr
               ? _state.pageLabels->typed(text, _state.pageCount, _state.typePrinted, _item->page)
               : PageLabels::Typed{PageNumber::parse(text), false};
}

void OutlineRow::showItemValues() {
    const QSignalBlocker titleBlocker(_title);
    const QSignalBlocker pageBlocker(_page);
    if (_title->text() != _item->title) {
        _title->setText(_item->title);
    }
    const QString page = _item->page ? QString::number(*_item->page) : QString();
    if (_page->text() != page) {
        _page->setText(page);
    }
}

bool OutlineRow::isOutlineShortcut(const QKeyEvent* event) {
    const QKeyCombination key = event->keyCombination();
    const Qt::KeyboardModifiers mods = key.keyboardModifiers() & ~Qt::KeypadModifier;
    const Qt::Key k = key.key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool arrow =
        k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
    return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
           (mods == (Qt::ControlModifier | Qt::ShiftModifier) && k == Qt::Key_Z) ||
           (mods == Qt::ControlModifier && k == Qt::Key_Y) ||
           (mods == Qt::ControlModifier && k == Qt::Key_Delete) ||
           ((mods & ~Qt::ShiftModifier) == Qt::ControlModifier && enter) ||
           (mods == Qt::AltModifier && arrow);
}

bool OutlineRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _title && watched != _page) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Left unaccepted, the key goes to the outline's shortcut instead of the field's own
        // undo or word deletion.
        if (isOutlineShortcut(static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            emit fieldStepped(key->key() == Qt::Key_Up ? -1 : 1, watched == _page);
            return true;
        }
    }
    return false;
}

void OutlineRow::rebind(OutlineItemPtr item, RowKey key) {
    _item = std::move(item);
    _key = key;
    {
        // A row made anew for this item, as far as anyone can tell: nothing is reported.
        const QSignalBlocker titleBlocker(_title);
        const QSignalBlocker pageBlocker(_page);
        _showFieldsOf(_item);
    }
    _state = OutlineRowState{};
    _expand->hide();
    _showLook();
    _dropHover = false;
    _handle->setShown(true);
    _showWarnings();
    _showChange();
    update();
}

void OutlineRow::setState(const OutlineRowState& state) {
    const bool wasExpanded = _state.isExpanded;
    const bool hadChildren = _expand->isVisibleTo(this);
    // Added and modified rows look alike, whichever change set they come from.
    const bool look = _state.isSelected != state.isSelected ||
                      (_state.change != nullptr) != (state.change != nullptr) ||
                      _state.isMatch != state.isMatch ||
                      _state.isCurrentMatch != state.isCurrentMatch;
    _state = state;
    const bool hasChildren = !_item->children.empty();
    if (hasChildren != hadChildren) {
        _expand->setVisible(hasChildren);
    }
    if (hasChildren && (state.isExpanded != wasExpanded || hasChildren != hadChildren)) {
        const QString tip = state.isExpanded ? tr("Collapse") : tr("Expand");
        _expand->setIcon(
            icon(state.isExpanded ? Icons::Kind::chevronDown : Icons::Kind::chevronRight));
        _expand->setToolTip(tip);
        _expand->setAccessibleName(tip);
    }
    // Every time: the list may have grown or shrunk around the row, and a newer change set may
    // describe the same item differently.
    _showLook();
    const bool warned = hasWarning();
    _showWarnings();
    _showChange();
    if (look || warned != hasWarning()) {
        update();
    }
}

void OutlineRow::_showChange() {
    const bool marked = _state.change != nullptr || _state.descendantChanged;
    QString tip;
    if (_state.change != nullptr) {
        tip = _state.change->tooltip(_state.pageLabels);
    } else if (marked) {
        tip = tr("Contains changed outline items");
    }
    if (toolTip() != tip) {
        setToolTip(tip);
    }
    _updateDescription();
    if (marked && _marker == nullptr) {
        _marker = new ChangeMarker(this);
        _placeMarker();
    }
    if (_marker != nullptr) {
        const ChangeMarker::Shape shape = _state.change != nullptr
                                              ? ChangeMarker::shapeOf(*_state.change)
                                              : ChangeMarker::Shape::below;
        _marker->setShape(shape);
        _marker->setColor(ChangeMarker::colorOf(shape));
        if (_marker->isVisibleTo(this) != marked) {
            _marker->setVisible(marked);
            _marker->raise();
        }
    }
}

void OutlineRow::_showWarnings() {
    const bool leftOut = SavedValues::isLeftOut(*_item);
    const QString titleWarning = leftOut ? SavedValues::leftOutText(*_item) : QString();
    _title->setWarning(tr("Not saved"), titleWarning);
    if (_title->placeholderText() != titleWarning) {
        _title->setPlaceholderText(titleWarning);
    }
    QString pageWarning;
    std::optional<int> written;
    // The field showing the item's page, as the row writes it, is that PDF page whatever
    // numbering typing is read in: only what the user types is read as printed.
    const bool ownPage = _item->page && _page->text() == QString::number(*_item->page);
    const PageLabels::Typed typed =
        ownPage ? PageLabels::Typed{_item->page, false} : _typedPage(_page->text());
    if (!leftOut && _state.pageCount > 0 && typed.unknown) {
        written = SavedValues::pageInstead(*_item, _state.pageCount);
        const int saved = written.value_or(_item->page.value_or(1));
        written = saved;
        pageWarning =
            tr("No page is printed \"%1\": saved as %2").arg(_page->text().trimmed()).arg(saved);
    } else if (!leftOut && _state.pageCount > 0) {
        written = SavedValues::pageInstead(*_item, _state.pageCount);
        if (written && !_item->page && !PageNumber::isBlank(_page->text())) {
            pageWarning = tr("Not a page number: saved as %1").arg(*written);
        } else {
            pageWarning = SavedValues::pageText(*_item, _state.pageCount);
        }
    }
    _page->setWarning(written ? tr("→ %1").arg(*written) : QString(), pageWarning);
    // Beside the page, the other numbering: the printed number after a PDF page number, the
    // PDF page number after a printed one.
    const bool inDocument = _item->page && *_item->page >= 1 && *_item->page <= _state.pageCount;
    QString aside;
    if (inDocument && !typed.unknown) {
        aside = _asideIsPrinted() ? PageLabels::shownBeside(_state.pageLabels, *_item->page)
                                  : tr("PDF %1").arg(*_item->page);
    }
    if (_page->aside() != aside) {
        _page->setAside(aside);
        if (_page->width() != _pageFieldWidth()) {
            resizeEvent(nullptr);
        }
    }
}

bool OutlineRow::hasWarning() const {
    return !_title->warning().isEmpty() || !_page->warning().isEmpty();
}

void OutlineRow::_placeMarker() {
    _marker->moveSquareTo(QPoint(width() - markerInset - ChangeMarker::side, markerInset));
}

void OutlineRow::_updateDescription() {
    // Screen readers hear which item a field belongs to.
    const QString title =
        OutlineItem::isBlankTitle(_item->title) ? tr("Untitled item") : _item->title;
    const QString where = tr("%1, level %2, %3 of %4")
                              .arg(title)
                              .arg(_state.depth + 1)
                              .arg(_state.index + 1)
                              .arg(_state.siblings ? _state.siblings->size() : 1);
    // The fields are what takes the focus, so they also tell what changed; the tooltip alone
    // would only be heard on the row, which never has the focus.
    QString described = where;
    if (!toolTip().isEmpty()) {
        described += QStringLiteral(". ") + QString(toolTip()).replace(u'\n', QStringLiteral(", "));
    }
    // A field's warning comes first: it is what the field is about to lose.
    const auto withWarning = [&](const OutlinedField* field) {
        return field->warning().isEmpty() ? described
                                          : field->warning() + QStringLiteral(". ") + described;
    };
    const QString titleDescribed = withWarning(_title);
    const QString pageDescribed =
        _page->aside().isEmpty() ? withWarning(_page)
        : _asideIsPrinted()      ? withWarning(_page) + tr(", printed page %1").arg(_page->aside())
                                 : withWarning(_page) + tr(", PDF page %1").arg(*_item->page);
    if (_title->accessibleDescription() != titleDescribed ||
        _page->accessibleDescription() != pageDescribed) {
        setAccessibleName(where);
        _title->setAccessibleDescription(titleDescribed);
        _page->setAccessibleDescription(pageDescribed);
        for (QWidget* button : {_expand, _style, _openInPdf, _showPage, _addChild, _remove}) {
            button->setAccessibleDescription(where);
        }
    }
}

void OutlineRow::setDropHover(bool hovered) {
    if (_dropHover != hovered) {
        _dropHover = hovered;
        update();
    }
}

void OutlineRow::setHandleVisible(bool visible) {
    // Hidden but still there, so nothing else in the row moves.
    _handle->setShown(visible);
}

QColor OutlineRow::fillColor() const {
    const ColorScheme& c = Theme::scheme();
    if (_dropHover) {
        return c.primaryContainer;
    }
    if (_state.isCurrentMatch) {
        return QColor::fromRgba(matchCurrentFill);
    }
    if (_state.isMatch) {
        return QColor::fromRgba(matchFill);
    }
    if (_state.change) {
        return ChangeMarker::fillOf(ChangeMarker::shapeOf(*_state.change));
    }
    if (_state.isSelected) {
        QColor fill = c.primaryContainer;
        fill.setAlphaF(0.35f);
        return fill;
    }
    return Qt::transparent;
}

QColor OutlineRow::borderColor() const {
    const ColorScheme& c = Theme::scheme();
    if (_dropHover || _state.isSelected) {
        return c.primary;
    }
    if (_state.isCurrentMatch) {
        return QColor::fromRgba(matchCurrentBorder);
    }
    if (hasWarning()) {
        return c.error;
    }
    return _state.change ? ChangeMarker::colorOf(ChangeMarker::shapeOf(*_state.change))
                         : QColor::fromRgba(plainBorder);
}

int OutlineRow::borderWidth() const {
    return _dropHover || _state.isSelected || _state.isCurrentMatch ? 2 : 1;
}

void OutlineRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = borderWidth();
    const QRectF box = QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    p.setPen(QPen(borderColor(), w));
    p.setBrush(fillColor());
    p.drawRoundedRect(box, 8, 8);
}

void OutlineRow::resizeEvent(QResizeEvent*) {
    const int h = height();
    const int boxTop = (h - boxHeight) / 2;
    int x = marginX;
    _handle->setGeometry(x, boxTop, boxWidth, boxHeight);
    x += boxWidth;
    _expand->setGeometry(x, boxTop, boxWidth, boxHeight);
    x += boxWidth + 2;
    // The buttons keep clear of the change marker's corner, in every row so that their
    // columns line up whether a row is marked or not.
    int right = width() - markerInset - ChangeMarker::side - 2;
    for (QToolButton* button : {_remove, _addChild, _showPage, _openInPdf, _style}) {
        right -= buttonSize;
        button->setGeometry(right, (h - buttonSize) / 2, buttonSize, buttonSize);
    }
    right -= gap;
    const int fieldHeight = h - 2 * marginY;
    // Wider where a printed number beside the page, or a long page number, needs the room.
    const int page = _pageFieldWidth();
    _page->setGeometry(right - page, (h - fieldHeight) / 2, page, fieldHeight);
    right -= page + gap;
    _title->setGeometry(x, (h - fieldHeight) / 2, std::max(40, right - x), fieldHeight);
    if (_marker != nullptr) {
        _placeMarker();
    }
}

bool OutlineRow::_asideIsPrinted() const {
    return PageNumber::parse(_page->text()) == _item->page;
}

int OutlineRow::_pageFieldWidth() const {
    return std::max(pageWidth, _page->fittingWidth(QString(
                                   QString::number(std::max(1, _state.pageCount)).size(), u'0')));
}

void OutlineRow::mouseReleaseEvent(QMouseEvent* event) {
    // A tap on the row itself; the fields and buttons take their own.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        _actions.onSelect(_item);
    }
}

} // namespace quirewell
