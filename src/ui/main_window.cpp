/*
 * Puts one outline editor in a window and stands in for the outside world towards it. User actions
 * go down to the editor as callbacks, shortcuts and drops; when the editor signals a change,
 * refresh() reads its whole state and hands it to the panels, so the state lives in the editor and
 * not here. In the other direction the editor asks the window for files, answers and menus, and
 * gets them as tasks that complete when the user has chosen. Window layout is kept in a settings
 * file, read by restoreWindowState() and written when a close goes through. A close with unsaved
 * changes takes two close events, with the question between them.
 */
#include "ui/main_window.h"

#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/keyboard_shortcuts_dialog.h"

#include "editor/outline_editor_page.h"
#include "model/run_in_background.h"
#include "store/path_rules.h"
#include "store/whole_file.h"
#include "ui/accessible_roles.h"
#include "ui/busy_layer.h"
#include "ui/dialogs/add_outline_item_dialog.h"
#include "ui/dialogs/headings_dialog.h"
#include "ui/dialogs/import_text_dialog.h"
#include "ui/dialogs/page_labels_dialog.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/dialogs/question_dialog.h"
#include "ui/dialogs/set_aside_drafts_dialog.h"
#include "ui/dialogs/unsaved_changes_dialog.h"
#include "ui/draft_notice_panel.h"
#include "ui/error_panel.h"
#include "ui/message_bar.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/store_notice_panel.h"
#include "ui/top_bar.h"
#include "ui/view_slot.h"
#include "ui/viewer/pdf_viewport_panel.h"
#include "ui/viewer/selection_menu.h"
#include "ui/work_area.h"

#include <QAccessible>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace quirewell {

namespace {

// Screen readers speak an alert that appears; one that is only shown would go unheard.
void announce(QWidget* alert) {
    QAccessibleEvent event(alert, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

// Gives the file's bytes, or none when reading throws. The path is moved into the lambda, so the
// background work owns its copy and does not depend on the caller's.
QCoro::Task<std::optional<QByteArray>> readWholeFile(QString path) {
    return runInBackground([path = std::move(path)]() -> std::optional<QByteArray> {
        try {
            return WholeFile::read(path);
        } catch (const std::exception&) {
            return std::nullopt; // the load flow reads it again and reports why it cannot
        }
    });
}

// What the desktop remembers for the window: its size and place, how its panels share it, and
// the folder the open dialog starts in. In the user's configuration folder, where desktops keep
// such things; it is read anew each time, so it follows HOME.
std::unique_ptr<QSettings> windowSettings() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With the usual Linux setting this is ~/.config/Quirewell/Quirewell.conf. QSettings writes
    // pending values when it is destroyed, so a caller that uses the returned pointer as a
    // temporary has its change stored at the end of that statement.
    return std::make_unique<QSettings>(
        QDir(folder).filePath(QStringLiteral("Quirewell/Quirewell.conf")), QSettings::IniFormat);
}

// These keys are the names in the settings file: after a rename, the value a user has stored under
// the old key is no longer found.
const QString geometryKey = QStringLiteral("window/geometry");
const QString viewportShownKey = QStringLiteral("window/viewportShown");
// One share for each arrangement of the panels, so that resizing them side by side leaves the
// stacked share alone. Restoring and saving both loop over this table, so an entry added here
// takes part in both.
const std::pair<QString, Qt::Orientation> outlineShareKeys[] = {
    {QStringLiteral("window/outlineShareSideBySide"), Qt::Horizontal},
    {QStringLiteral("window/outlineShareStacked"), Qt::Vertical},
};
const QString openFolderKey = QStringLiteral("files/openFolder");

void rememberOpenFolder(const QString& documentPath) {
    const QFileInfo file(documentPath);
    // A relative path or a folder that does not exist leaves the last remembered folder in place.
    // For /home/a/book.pdf the value stored is /home/a.
    if (file.isAbsolute() && file.absoluteDir().exists()) {
        windowSettings()->setValue(openFolderKey, file.absolutePath());
    }
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    installAccessibleRoles();
    setWindowTitle(tr("Quirewell"));
    setMinimumSize(480, 360);
    setAcceptDrops(true);
    // Must come before the panels: outlineActions() and viewportActions() copy this pointer into
    // their callbacks when they are called below.
    _editor = new OutlineEditorPage(*this, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _topBar =
        new TopBar([this] { _editor->toggleShowChanges(); }, [this] { _editor->toggleViewport(); },
                   [this](const FileMenuChoice& choice) { select(choice); });
    auto* topSlot = new ViewSlot(tr("the top bar"), _topBar);
    column->addWidget(topSlot);

    _body = new QWidget;
    _body->setAccessibleName(tr("Editor"));
    auto* bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    // copyError() returns a task. A QCoro task starts at once and runs on after its handle is
    // dropped, so the local variable needs no waiting; the same holds for the other tasks held
    // this way in callbacks.
    _errorPanel = new ErrorPanel([this] { auto copying = _editor->copyError(); },
                                 [this] { _editor->dismissError(); });
    auto* errorSlot = new ViewSlot(tr("the error panel"), _errorPanel);
    _draftNotice = new DraftNoticePanel([this] { _editor->dismissDraftNotice(); },
                                        [this] { auto discarding = _editor->discardDraft(); });
    auto* draftSlot = new ViewSlot(tr("the recovered-draft notice"), _draftNotice);
    _storeNotice =
        new StoreNoticePanel([this] { auto showing = _editor->showStoreNoticeDetails(); },
                             [this] { _editor->dismissStoreNotice(); });
    auto* storeSlot = new ViewSlot(tr("the notice of files set aside"), _storeNotice);
    _outlinePanel = new OutlinePanel(outlineActions());
    _outlinePanel->setScrollController(_editor->outlineScrollController());
    _viewportPanel = new PdfViewportPanel(viewportActions());
    _workArea = new WorkArea(_outlinePanel, _viewportPanel);
    auto* workSlot = new ViewSlot(tr("the work area"), _workArea);
    bodyColumn->addWidget(errorSlot);
    bodyColumn->addWidget(draftSlot);
    bodyColumn->addWidget(storeSlot);
    bodyColumn->addWidget(workSlot, 1);
    column->addWidget(_body, 1);
    // refresh() addresses the slots by number: 0 top bar, 1 error, 2 draft notice, 3 work area, 4
    // store notice. This is not the order on screen, where the store notice stands above the work
    // area. Put a new slot at the end, or change the numbers in refresh() with it.
    _slots = {topSlot, errorSlot, draftSlot, workSlot, storeSlot};

    // A child of the body but not in its layout, so showing it moves nothing. refresh() therefore
    // has to give it its place and width.
    _progressLine = new QProgressBar(_body);
    // refresh() multiplies the save progress by 1000 to fit this range: 0.25 becomes 250.
    _progressLine->setRange(0, 1000);
    _progressLine->setTextVisible(false);
    _progressLine->setAccessibleName(tr("Save progress"));
    _progressLine->setStyleSheet(QStringLiteral(
        "QProgressBar { border-radius: 0; } QProgressBar::chunk { border-radius: 0; }"));
    _progressLine->hide();
    _busyLayer = new BusyLayer(_body);
    _busyLayer->hide();
    _messageBar = new MessageBar(this);
    // The bar stands near the window's bottom, over the outline's last rows.
    _outlinePanel->list()->keepClearOf(_messageBar);

    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] {
        // A shortcut does not pass through the menu, so it has to check for itself whether the
        // menu's entries may be used now.
        if (_topBar->filesButton()->isEnabled()) {
            select(FileMenuAction::load);
        }
    });
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, this, [this] {
        const auto& inputs = _topBar->filesButton()->inputs();
        // These are the inputs set at the last refresh(): enabled is off during a load, and
        // hasDocument is off while there are no PDF bytes to save.
        if (inputs.enabled && inputs.hasDocument) {
            select(FileMenuAction::save);
        }
    });

    // The usual keys of a menu bar, for the one menu there is.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::ALT | Qt::Key_F), QKeySequence(Qt::Key_F10)}) {
        auto* files = new QShortcut(keys, this);
        connect(files, &QShortcut::activated, this, &MainWindow::openFilesMenu);
    }

    auto* setTarget = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    connect(setTarget, &QShortcut::activated, this, [this] { _editor->setTargetToView(); });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { showKeyboardShortcuts(); });

    // Quitting asks about unsaved changes like closing the window does.
    auto* quit = new QShortcut(QKeySequence::Quit, this);
    connect(quit, &QShortcut::activated, this, &QWidget::close);

    connect(_editor, &OutlineEditorPage::changed, this, &MainWindow::refresh);
    // Gives the panels their first inputs without waiting for the editor to signal a change.
    refresh();
}

MainWindow::~MainWindow() = default;

void MainWindow::refresh() {
    const OutlineEditorPage& e = *_editor;
    // refresh() runs at every change of the editor, so the title and the remembered folder are
    // touched only when the path differs from the one last titled. Saving under a new path counts
    // as such a change, as does going from a document to none.
    if (e.documentPath() != _titledPath) {
        _titledPath = e.documentPath();
        if (_titledPath) {
            // "[*]" in a file's name is shown as it is, not as the unsaved mark.
            const QString name = PathRules::baseName(*_titledPath)
                                     .replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
            // Qt replaces the "[*]" with its unsaved mark while the window is marked as modified,
            // and hides it otherwise.
            setWindowTitle(name + QStringLiteral("[*] — ") + tr("Quirewell"));
            rememberOpenFolder(*_titledPath);
        } else {
            setWindowTitle(tr("Quirewell"));
        }
    }
    // Comes after the title, and is false without a document, because the plain title has no "[*]"
    // and Qt warns when a window with such a title is marked as modified.
    setWindowModified(e.documentPath() && e.hasUnsavedChanges());
    _slots[0]->update([&] {
        _topBar->setDocumentName(e.documentPath() ? PathRules::baseName(*e.documentPath())
                                                  : tr("No PDF loaded"));
        // The toggle is offered when there is something to show: at least one outline change,
        // changed page labels, or a changed setting for opening with the outline shown. During a
        // load it is not offered.
        _topBar->setChangesToggle(!e.isLoading() &&
                                      (e.draftChanges().total() >= 1 || e.pageLabelsChanged() ||
                                       e.showOutlineOnOpenChanged()),
                                  e.showChanges());
        _topBar->setViewportToggle(e.pdfBytes().has_value(), e.showViewport());
        _topBar->filesButton()->setInputs({!e.isLoading(), e.pdfBytes().has_value(), e.canRevert(),
                                           e.showViewport(), e.replaceExistingOutlines(),
                                           e.showOutlineOnOpen(), e.recentDocuments()});
    });
    // What the last repaint showed has to be read before the slot is updated, or there would be
    // nothing to compare with. isVisibleTo() ignores whether the window itself is on screen, so an
    // error already announced does not count as new because the window was hidden.
    const bool errorWasShown = _slots[1]->isVisibleTo(this);
    const QString errorBefore = _errorPanel->message();
    _slots[1]->setVisible(e.errorMessage().has_value());
    _slots[1]->update([&] { _errorPanel->setMessage(e.errorMessage().value_or(QString())); });
    // Speaks an error when it appears or when its text changes. Repaints with the same error stay
    // silent, though they come with every change of the editor.
    if (e.errorMessage() && (!errorWasShown || errorBefore != *e.errorMessage())) {
        announce(_errorPanel);
    }
    const bool noticeWasShown = _slots[2]->isVisibleTo(this);
    _slots[2]->setVisible(e.showDraftNotice());
    if (e.showDraftNotice()) {
        _slots[2]->update(
            [&] { _draftNotice->setChanges(e.draftChanges(), e.pageLabelsChanged()); });
        // Spoken once for each appearance: the counts in the notice may change with every edit,
        // and those updates are not announced.
        if (!noticeWasShown) {
            announce(_draftNotice);
        }
    }
    const bool storeWasShown = _slots[4]->isVisibleTo(this);
    // Unlike the error, this notice is announced only when it appears, not when its summary
    // changes while it is shown.
    _slots[4]->setVisible(!e.storeNotice().empty());
    if (!e.storeNotice().empty()) {
        _slots[4]->update([&] { _storeNotice->setText(e.storeNotice().summary()); });
        if (!storeWasShown) {
            announce(_storeNotice);
        }
    }
    _slots[3]->update([&] {
        // The editor's flag is the user's wish and may be on with no document open. The panel
        // shows only when both hold, and while it is hidden it is given no bytes.
        const bool viewportShown = e.showViewport() && e.pdfBytes().has_value();
        _workArea->setViewportShown(viewportShown);
        _viewportPanel->setInputs({viewportShown ? e.pdfBytes() : std::nullopt,
                                   e.viewerController(), e.viewportPage(), e.pageCount(),
                                   QString::fromStdString(e.pdfPassword()), &e.pageLabels(),
                                   e.selectedItem() != nullptr});
        // The values are matched to the fields by position, and several neighbours are plain
        // bools, so two swapped lines would still compile. The pointers lead to the editor's own
        // objects, not to copies. A null in place of the draft changes means that changes are not
        // to be marked.
        _outlinePanel->setInputs(
            {&e.outline(),
             e.pdfBytes().has_value(),
             &e.expandedItems(),
             e.selectedItem(),
             e.showChanges() ? &e.draftChanges() : nullptr,
             e.isLoading() || e.isSaving(),
             e.undoText(),
             e.redoText(),
             e.historyRevision(),
             e.findOpen(),
             e.findText(),
             &e.findMatches(),
             &e.findMatchSet(),
             e.currentMatch(),
             e.pageCount(),
             &e.pageLabels(),
             e.typePrintedPageNumbers(),
             e.pageLabelsChanged(),
             e.showOutlineOnOpenChanged(),
             e.showOutlineOnOpen(),
             {e.fieldToFocus().item, e.fieldToFocus().pageField, e.fieldToFocus().request},
             e.outlineShapeRevision()});
    });

    _progressLine->setVisible(e.isSaving());
    // Set anew at every repaint, since no layout follows the body's width for this line.
    _progressLine->setGeometry(0, 0, _body->width(), 3);
    _progressLine->setValue(int(e.saveProgress() * 1000));
    _progressLine->raise();
    if (const auto& progress = e.loadingProgress()) {
        _busyLayer->setLoading(e.loadingName(),
                               BusyLayer::Progress{progress->done, progress->of, progress->items});
    } else {
        _busyLayer->setLoading(e.loadingName());
    }
    _busyLayer->setSaving(e.isSaving(), e.saveProgress(), e.saveProgressLabel());
    _busyLayer->setVisible(e.isLoading());
    // Raised last, so it lies over the progress line and the panels. The top bar is outside the
    // body and stays uncovered.
    _busyLayer->raise();
}

OutlinePanelActions MainWindow::outlineActions() {
    // The callbacks below capture this pointer by value and do not need the window itself. Their
    // order has to match the fields of OutlinePanelActions.
    OutlineEditorPage* e = _editor;
    return {
        [e](const OutlineItemPtr& item) { e->selectOutlineItem(item); },
        [e](const OutlineItemPtr& current) { auto opening = e->openAddItemDialog(current); },
        [e](const OutlineList& siblings, std::size_t index) { e->addChild(siblings, index); },
        [e](const OutlineItemPtr& item) { e->toggleExpanded(item); },
        [e](const OutlineList& siblings, std::size_t index) { e->removeItem(siblings, index); },
        [e](const DraggedOutlineItem& dragged, const OutlineItemPtr& target,
            OutlineDropPlacement placement) { e->moveDraggedItem(dragged, target, placement); },
        [e](const OutlineItemPtr& item) { e->jumpViewportToOutlineItem(item); },
        [e](const OutlineItemPtr& item, const QString& title) { e->updateTitle(item, title); },
        [e](const OutlineItemPtr& item, std::optional<int> page) { e->updatePage(item, page); },
        [e](const OutlineItemPtr& item) { return e->rowKeyFor(item); },
        [e](const OutlineItemPtr& item, bool asChild) { return e->addItemNextTo(item, asChild); },
        [e](const OutlineItemPtr& item, OutlineKeyMove move) {
            // Without a default case the compiler can warn here when a new move is added to the
            // enum.
            switch (move) {
            case OutlineKeyMove::up:
                return e->moveItemUp(item);
            case OutlineKeyMove::down:
                return e->moveItemDown(item);
            case OutlineKeyMove::indent:
                return e->indentItem(item);
            case OutlineKeyMove::outdent:
                return e->outdentItem(item);
            }
            // Reached only with a value outside the four moves; it reports that nothing was moved.
            return false;
        },
        [e](const OutlineItemPtr& item) { e->removeOutlineItem(item); },
        [e] { e->undo(); },
        [e] { e->redo(); },
        [e] { e->finishTyping(); },
        [e] { e->expandAll(); },
        [e] { e->collapseAll(); },
        [e] { e->openFind(); },
        [e](const QString& text) { e->setFindText(text); },
        [e] { e->findNext(); },
        [e] { e->findPrevious(); },
        [e] { e->closeFind(); },
        [e] { e->toggleTypePrintedPageNumbers(); },
        [e](const OutlineItemPtr& item, const OutlineStyle& style) {
            e->setItemStyle(item, style);
        },
        [e](const OutlineItemPtr& item) { e->toggleBold(item); },
        [e](const OutlineItemPtr& item) { e->toggleItalic(item); },
        [e](const OutlineItemPtr& item, bool open) { e->setOpenInPdf(item, open); },
    };
}

PdfViewportPanel::Actions MainWindow::viewportActions() {
    OutlineEditorPage* e = _editor;
    return {
        [e](int page) { e->setViewportPage(page); },
        [e](const QString& text) { e->onPdfTextSelectionChanged(text); },
        [e](QPoint at) { auto menu = e->showPdfSelectionMenu(at); },
        [e](const QString& message) {
            e->showError(QStringLiteral("Could not show PDF viewport: ") + message);
        },
        [e] { e->setTargetToView(); },
    };
}

void MainWindow::select(const FileMenuChoice& choice) {
    // Runs on by itself; the editor reports its own failures.
    auto running = _editor->handleFileMenuSelection(choice);
}

QCoro::Task<std::optional<EditorHost::OpenedFile>> MainWindow::chooseFileToOpen() {
    const QString folder = windowSettings()->value(openFolderKey).toString();
    // A remembered folder that has since been deleted or unmounted is replaced by an empty path,
    // which leaves the starting place to Qt.
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), QDir(folder).exists() ? folder : QString(), tr("PDF files (*.pdf)"));
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    // Remembered before the file is read, so the next dialog starts here even if reading fails.
    rememberOpenFolder(path);
    std::optional<QByteArray> bytes = co_await readWholeFile(path);
    // Two kinds of nothing reach the caller: no result at all when the dialog was cancelled, and a
    // result with a path but no bytes when the file could not be read.
    co_return OpenedFile{path, QFileInfo(path).fileName(), std::move(bytes)};
}

QCoro::Task<std::optional<QString>> MainWindow::chooseFileToSave(QString title,
                                                                 QString suggestedName,
                                                                 std::optional<QString> folder,
                                                                 SavedKind kind) {
    // A folder /home/a/docs and the name book.pdf start the dialog at /home/a/docs/book.pdf.
    // Without a folder the bare name is used.
    const QString start = folder ? QDir(*folder).filePath(suggestedName) : suggestedName;
    const bool text = kind == SavedKind::text;
    // Qt's own dialog adds ".pdf" before it asks about replacing a file, so the question covers
    // the file written; a platform dialog would add it after asking.
    QFileDialog dialog(this, title, QString(),
                       text ? tr("Text files (*.txt)") : tr("PDF files (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Added only to a name without a suffix: "notes" becomes "notes.txt" for text, while
    // "notes.md" stays as typed.
    dialog.setDefaultSuffix(text ? QStringLiteral("txt") : QStringLiteral("pdf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(start);
    // exec() runs its own event loop until the dialog closes, so the task is already complete when
    // the caller gets it, unlike those of the dialogs that are awaited.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        co_return std::nullopt;
    }
    co_return dialog.selectedFiles().front();
}

QCoro::Task<std::optional<int>> MainWindow::ask(Question question) {
    return QuestionDialog::ask(this, std::move(question));
}

void MainWindow::showMessage(const QString& message) {
    _messageBar->enqueue(message);
}

void MainWindow::showKeyboardShortcuts() {
    auto* sheet = new KeyboardShortcutsDialog(this);
    // open() returns at once, so the sheet has to outlive this method and delete itself. Without
    // this attribute each sheet opened would stay in memory as a child until the window goes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void MainWindow::showAbout() {
    auto* about = new AboutDialog(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->open();
}

void MainWindow::openFilesMenu() {
    QMenu* menu = _topBar->filesButton()->openMenu();
    // Opened from the keyboard, the menu starts with its first entry highlighted, so Return works
    // without an arrow key first. The check for an empty menu must come before constFirst(), which
    // needs an entry.
    if (menu != nullptr && !menu->actions().isEmpty()) {
        menu->setActiveAction(menu->actions().constFirst());
    }
}

// Returns true only when a geometry was stored and Qt could apply it. On a first run it returns
// false and the window keeps the size it has.
bool MainWindow::restoreWindowState() {
    const std::unique_ptr<QSettings> settings = windowSettings();
    for (const auto& [key, arrangement] : outlineShareKeys) {
        if (settings->contains(key)) {
            _workArea->setOutlineShare(arrangement, settings->value(key).toDouble());
        }
    }
    // The editor owns the flag: it is turned on the way the toggle turns it.
    if (settings->value(viewportShownKey).toBool() != _editor->showViewport()) {
        _editor->toggleViewport();
    }
    const QByteArray geometry = settings->value(geometryKey).toByteArray();
    return !geometry.isEmpty() && restoreGeometry(geometry);
}

void MainWindow::_saveWindowState() {
    const std::unique_ptr<QSettings> settings = windowSettings();
    settings->setValue(geometryKey, saveGeometry());
    settings->setValue(viewportShownKey, _editor->showViewport());
    // Both shares are written, also the one of the arrangement not in use now.
    for (const auto& [key, arrangement] : outlineShareKeys) {
        settings->setValue(key, _workArea->outlineShare(arrangement));
    }
}

// The one test for entering, moving and dropping. It is made anew at each of them, because the
// editor may stop accepting files while the drag goes on.
std::optional<QString> MainWindow::_droppableFile(const QMimeData* dragged) const {
    if (dragged == nullptr || !dragged->hasUrls() || !_editor->acceptsFiles()) {
        return std::nullopt;
    }
    const QList<QUrl> urls = dragged->urls();
    // One document is open at a time: a handful of files is refused rather than one picked.
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) {
        return std::nullopt;
    }
    // The file's type is not looked at here, so a drag of another kind of file is accepted as
    // well; what becomes of it is up to openFile().
    return urls.constFirst().toLocalFile();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (_droppableFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (_droppableFile(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const std::optional<QString> file = _droppableFile(event->mimeData());
    // The file name is tested first, so openFile() runs only for a file that passed. The drop
    // counts as taken only when the editor agrees to open it.
    if (file && _editor->openFile(*file)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

QCoro::Task<std::optional<PendingExitAction>> MainWindow::askAboutUnsavedChanges() {
    return UnsavedChangesDialog::ask(this);
}

QCoro::Task<std::optional<QString>> MainWindow::askForPassword(QString documentName,
                                                               bool wrongBefore) {
    return PasswordDialog::ask(this, std::move(documentName), wrongBefore);
}

QCoro::Task<> MainWindow::copyToClipboard(QString text) {
    QGuiApplication::clipboard()->setText(text);
    co_return;
}

QCoro::Task<std::optional<AddOutlineItemRequest>>
MainWindow::askForNewOutlineItem(const OutlineList& items, int pageCount, OutlineItemPtr selected) {
    // The labels and the way page numbers are typed are not among the arguments; they are taken
    // from the editor at the moment the dialog is asked for.
    return AddOutlineItemDialog::ask(this, items, pageCount, std::move(selected),
                                     _editor->pageLabels(), _editor->typePrintedPageNumbers());
}

QCoro::Task<std::optional<PageLabels>> MainWindow::askForPageLabels(PageLabels current,
                                                                    int pageCount) {
    return PageLabelsDialog::ask(this, std::move(current), pageCount);
}

QCoro::Task<std::optional<OutlineImport>>
MainWindow::askForOutlineFromText(OutlineImportRequest request) {
    return ImportTextDialog::ask(this, std::move(request));
}

QCoro::Task<std::optional<OutlineImport>>
MainWindow::askForOutlineFromHeadings(OutlineImportRequest request) {
    return HeadingsDialog::ask(this, std::move(request));
}

QCoro::Task<std::optional<int>> MainWindow::chooseSetAsideDraft(std::vector<SetAsideDraft> drafts,
                                                                bool canApply) {
    return SetAsideDraftsDialog::ask(this, std::move(drafts), canApply);
}

QCoro::Task<std::optional<int>> MainWindow::showMenu(QPoint at, std::vector<MenuEntry> entries,
                                                     MenuLevel level) {
    return SelectionMenu::choose(this, at, std::move(entries), level);
}

QCoro::Task<> MainWindow::nextFrame() {
    // Paints now, so what the last repaint showed is on screen, then lets one frame's time
    // pass, so that animations move on before the caller looks again.
    repaint();
    // Waits without blocking: the event loop runs on meanwhile, which is what lets animations
    // move. 16 ms is about one frame at 60 frames a second.
    co_await QCoro::sleepFor(std::chrono::milliseconds(16));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The approval needs a flag of its own, because after the user chooses to ignore the changes
    // the editor may still report them as unsaved. The layout is saved only here, so a refused
    // close writes nothing.
    if (_closeApproved || !_editor->hasUnsavedChanges()) {
        _saveWindowState();
        event->accept();
        return;
    }
    // A close event has to be answered at once, but the user's answer comes later. So this close
    // is refused, and askToClose() closes the window again if the user agrees.
    event->ignore();
    // Closing again while the question is open, for example with the quit shortcut, must not bring
    // up a second question.
    if (!_askingToClose) {
        auto asking = askToClose();
    }
}

QCoro::Task<> MainWindow::askToClose() {
    // The window can be destroyed while the question is open. This pointer lives in the coroutine
    // and turns null then, so no member may be touched after the wait before it is checked.
    QPointer<MainWindow> self(this);
    _askingToClose = true;
    const bool mayExit = co_await _editor->confirmExit();
    if (!self) {
        co_return;
    }
    // Cleared whatever the answer was, so that after a refusal the next close asks again.
    _askingToClose = false;
    if (mayExit) {
        _closeApproved = true;
        // Closes from the event loop and not from here: if confirmExit() completes without
        // waiting, this code still runs inside the first close event, and a direct close() would
        // be nested in it. With the window as context, the call is dropped if the window is
        // destroyed first.
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

} // namespace quirewell
