#pragma once

#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"
#include "ui/outline/outline_panel_actions.h"
#include "ui/viewer/pdf_viewport_panel.h"

#include <QWidget>

class QMimeData;
class QProgressBar;

namespace quirewell {

class BusyLayer;
class DraftNoticePanel;
class StoreNoticePanel;
class ErrorPanel;
class MessageBar;
class OutlineEditorPage;
class OutlinePanel;
class TopBar;
class ViewSlot;
class WorkArea;

// The one window: the top bar over the body (error panel, recovered-draft notice, work area), the
// busy layer over the body, and the message bar. Rebuilt from the editor state at every repaint;
// answers the editor's requests of the desktop.
class MainWindow : public QWidget, public EditorHost {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    OutlineEditorPage& editor() { return *_editor; }
    TopBar* topBar() const { return _topBar; }
    ErrorPanel* errorPanel() const { return _errorPanel; }
    DraftNoticePanel* draftNotice() const { return _draftNotice; }
    StoreNoticePanel* storeNotice() const { return _storeNotice; }
    WorkArea* workArea() const { return _workArea; }
    OutlinePanel* outlinePanel() const { return _outlinePanel; }
    PdfViewportPanel* viewportPanel() const { return _viewportPanel; }
    BusyLayer* busyLayer() const { return _busyLayer; }
    QProgressBar* progressLine() const { return _progressLine; }
    MessageBar* messageBar() const { return _messageBar; }
    QWidget* body() const { return _body; }
    // The parts of the screen, each replaced by its own error view when it fails to update.
    const QList<ViewSlot*>& viewSlots() const { return _slots; }

    QCoro::Task<std::optional<OpenedFile>> chooseFileToOpen() override;
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString title, QString suggestedName,
                                                         std::optional<QString> folder,
                                                         SavedKind kind) override;
    void showMessage(const QString& message) override;
    void showKeyboardShortcuts() override;
    void showAbout() override;
    QCoro::Task<std::optional<PendingExitAction>> askAboutUnsavedChanges() override;
    QCoro::Task<std::optional<int>> ask(Question question) override;
    QCoro::Task<std::optional<QString>> askForPassword(QString documentName,
                                                       bool wrongBefore) override;
    QCoro::Task<> copyToClipboard(QString text) override;
    QCoro::Task<std::optional<AddOutlineItemRequest>>
    askForNewOutlineItem(const OutlineList& items, int pageCount, OutlineItemPtr selected) override;
    QCoro::Task<std::optional<OutlineImport>>
    askForOutlineFromText(OutlineImportRequest request) override;
    QCoro::Task<std::optional<OutlineImport>>
    askForOutlineFromHeadings(OutlineImportRequest request) override;
    QCoro::Task<std::optional<int>> chooseSetAsideDraft(std::vector<SetAsideDraft> drafts,
                                                        bool canApply) override;
    QCoro::Task<std::optional<PageLabels>> askForPageLabels(PageLabels current,
                                                            int pageCount) override;
    QCoro::Task<std::optional<int>> showMenu(QPoint at, std::vector<MenuEntry> entries,
                                             MenuLevel level) override;
    QCoro::Task<> nextFrame() override;

    // The size and place the window had when it last closed, how its panels shared it and whether
    // the viewport was shown; false when no size and place are remembered.
    bool restoreWindowState();
    // Opens the Files menu with its first entry active, as Alt+F and F10 do.
    void openFilesMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    // A file dragged from the file manager is loaded when dropped.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refresh();
    OutlinePanelActions outlineActions();
    PdfViewportPanel::Actions viewportActions();
    void select(const FileMenuChoice& choice);
    QCoro::Task<> askToClose();
    void _saveWindowState();
    // The file a drag carries, when it is one local file and the editor may load now.
    std::optional<QString> _droppableFile(const QMimeData* dragged) const;

    OutlineEditorPage* _editor;
    TopBar* _topBar;
    QWidget* _body;
    ErrorPanel* _errorPanel;
    DraftNoticePanel* _draftNotice;
    StoreNoticePanel* _storeNotice;
    OutlinePanel* _outlinePanel;
    PdfViewportPanel* _viewportPanel;
    WorkArea* _workArea;
    QProgressBar* _progressLine;
    BusyLayer* _busyLayer;
    MessageBar* _messageBar;
    QList<ViewSlot*> _slots;
    bool _closeApproved = false;
    bool _askingToClose = false;
    std::optional<QString> _titledPath;
};

} // namespace quirewell
