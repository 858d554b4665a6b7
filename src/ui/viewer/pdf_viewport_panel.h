#pragma once

#include "model/page_labels.h"

#include <QByteArray>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace quirewell {

class PdfViewer;
class ViewerController;

// The card that shows the loaded PDF beside or below the outline: a header with the page
// shown, and the viewer. A right-click on the pages reports where it happened, for the menu
// that makes outline items from the selected text.
class PdfViewportPanel : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int)> onShownPageChanged;
        std::function<void(const QString&)> onSelectedTextChanged; // "" when cleared
        std::function<void(QPoint)> onSelectionMenu;               // in the window's coordinates
        std::function<void(const QString&)> onViewerError;
        // "Set target to this view": the selected item lands where the view's top edge is.
        std::function<void()> onSetTarget;
    };
    struct Inputs {
        std::optional<QByteArray> documentBytes; // none while the panel is not shown
        ViewerController* viewerController = nullptr;
        int currentPage = 1;
        int pageCount = 0;
        QString password;                       // the one that opens the document, empty for none
        const PageLabels* pageLabels = nullptr; // printed page numbers, when there are any
        bool itemSelected = false;              // a target can be set from the view
    };

    explicit PdfViewportPanel(Actions actions, QWidget* parent = nullptr);

    // A viewer is made for new bytes and dropped when there are none.
    void setInputs(const Inputs& inputs);

    PdfViewer* viewer() const;
    QString pageText() const;
    // Shown instead of the viewer without a document.
    QString emptyText() const;
    QPushButton* setTargetButton() const { return _setTarget; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _makeViewer(const QByteArray& bytes, ViewerController* controller,
                     const QString& password);
    void _clipViewer();

    Actions _actions;
    QWidget* _header;
    QLabel* _page;
    QPushButton* _setTarget;
    QFrame* _divider;
    QLabel* _empty;
    void _dropViewer();

    QPointer<PdfViewer> _viewer;
    // The viewer and its page area as plain widgets: events may come while they are being
    // destroyed, when they are no longer viewers.
    QWidget* _viewerWidget = nullptr;
    QWidget* _viewerArea = nullptr;
    QByteArray _shownBytes;
};

} // namespace quirewell
