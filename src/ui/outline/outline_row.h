#pragma once

#include "model/page_labels.h"
#include "ui/outline/outline_panel_actions.h"
#include "ui/outline/outlined_field.h"

#include <QWidget>

#include <array>

class QKeyEvent;
class QLineEdit;
class QMenu;
class QToolButton;

namespace quirewell {

class ChangeMarker;
class DraftNodeChange;

// Where the row stands and how it looks; given anew by the list at every rebuild.
struct OutlineRowState {
    const OutlineList* siblings = nullptr;
    std::size_t index = 0;
    int depth = 0;
    bool isExpanded = false;
    bool isSelected = false;
    const DraftNodeChange* change = nullptr;
    bool descendantChanged = false;
    bool isMatch = false;        // its title matches the text searched for
    bool isCurrentMatch = false; // the match gone to
    int pageCount = 0;           // of the document: what a save does with the page depends on it
    const PageLabels* pageLabels = nullptr; // the document's printed page numbers, if any
    bool typePrinted = false;               // plain numbers typed are printed page numbers

    bool operator==(const OutlineRowState&) const = default;
};

// The handle a row is dragged by. It reports the drag to the list in global coordinates, with
// the pointer's place within the handle when the drag began.
class OutlineDragHandle : public QWidget {
    Q_OBJECT
public:
    explicit OutlineDragHandle(QWidget* parent = nullptr);

    // Drawn or not; the widget stays, since it holds the pointer for the drag.
    void setShown(bool shown);
    bool shown() const { return _shown; }

signals:
    void dragStarted(QPoint grabOffset, QPoint globalPosition);
    void dragMoved(QPoint globalPosition);
    void dragEnded(QPoint globalPosition);
    // Pressed and released without moving: a tap on the row.
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<QPoint> _pressedAt;
    bool _dragging = false;
    bool _shown = true;
};

// One outline item in the list: drag handle, expand button, title and page fields, and the
// buttons "Show page", "Add child" and "Remove". The fields take their text from the item when
// the row is made; afterwards they show what the user typed.
class OutlineRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 46;
    static constexpr int indentPerLevel = 24;

    OutlineRow(OutlineItemPtr item, RowKey key, const OutlinePanelActions& actions,
               QWidget* parent = nullptr);

    // Shows another item, as a row made for it would (the list reuses rows while scrolling).
    void rebind(OutlineItemPtr item, RowKey key);
    const OutlineItemPtr& item() const { return _item; }
    RowKey key() const { return _key; }
    const OutlineRowState& state() const { return _state; }
    void setState(const OutlineRowState& state);
    // An acceptable drag hovers over the row.
    void setDropHover(bool hovered);
    bool dropHover() const { return _dropHover; }
    void setHandleVisible(bool visible);
    // The fields show the item's values again, where they show something else (after an undo).
    void showItemValues();

    OutlineDragHandle* handle() const { return _handle; }
    QToolButton* expandButton() const { return _expand; }
    OutlinedField* titleField() const { return _title; }
    OutlinedField* pageField() const { return _page; }
    QToolButton* showPageButton() const { return _showPage; }
    // How the title shows in a PDF reader: a menu of bold, italic, colours and plain.
    QToolButton* styleButton() const { return _style; }
    // Whether the children show when the PDF opens; shown for items with children.
    QToolButton* openInPdfButton() const { return _openInPdf; }
    QToolButton* addChildButton() const { return _addChild; }
    QToolButton* removeButton() const { return _remove; }
    // The mark of an unchanged item with changed items below it; null until a row first needs
    // one, hidden while it does not.
    ChangeMarker* changeMarker() const { return _marker; }
    // The row's widgets that Tab reaches, in order.
    std::array<QWidget*, 8> focusChain() const;
    // The fill, border colour and width the row is drawn with, by its state.
    QColor fillColor() const;
    QColor borderColor() const;
    int borderWidth() const;

    // Keys the outline's shortcuts use that a field would otherwise keep for itself.
    static bool isOutlineShortcut(const QKeyEvent* event);

signals:
    // Up or Down in a field: the same field of the row above or below.
    void fieldStepped(int direction, bool pageField);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _updateDescription();
    // The title as a PDF reader will show it, and the buttons saying so.
    void _showLook();
    QMenu* _styleMenu();
    void _showFieldsOf(const OutlineItemPtr& item);
    void _showChange();
    // Marks the fields whose values a save would not write as they show.
    void _showWarnings();
    // What the page field's text gives, through the document's printed page numbers.
    PageLabels::Typed _typedPage(const QString& text) const;
    bool hasWarning() const;
    void _placeMarker();
    int _pageFieldWidth() const;
    // Whether the number beside the page is its printed one (after a PDF page number), not the
    // PDF page (after a printed one).
    bool _asideIsPrinted() const;

    OutlineItemPtr _item;
    RowKey _key;
    const OutlinePanelActions& _actions;
    OutlineRowState _state;
    bool _dropHover = false;
    OutlineDragHandle* _handle;
    QToolButton* _expand;
    OutlinedField* _title;
    OutlinedField* _page;
    QToolButton* _showPage;
    QToolButton* _style;
    QToolButton* _openInPdf;
    QToolButton* _addChild;
    QToolButton* _remove;
    ChangeMarker* _marker = nullptr;
};

} // namespace quirewell
