#include "editor/outline_editor_page.h"

#include "editor/editor_host.h"

#include <QTimer>
#include <QUndoStack>

namespace quirewell {

OutlineEditorPage::OutlineEditorPage(EditorHost& host, QObject* parent)
    : QObject(parent), _host(host), _outlineScrollController(new OutlineScrollController(this)),
      _viewerController(new ViewerController(this)), _history(new QUndoStack(this)) {
}

OutlineEditorPage::~OutlineEditorPage() {
    // A draft save still waiting is not written.
    if (_draftSaveTimer != nullptr) {
        _draftSaveTimer->stop();
    }
}

void OutlineEditorPage::repaint() {
    // An edit of values that brought its item into view opened items: the rows move then. The
    // steps that open one item and close another at once repaint whole.
    if (!_repaintKeepsShape || _expandedItems.size() != _expandedAtRepaint) {
        ++_shapeRevision;
    }
    _repaintKeepsShape = false;
    _expandedAtRepaint = _expandedItems.size();
    emit changed();
}

void OutlineEditorPage::_showSnack(const QString& message) {
    _errorMessage.reset();
    repaint();
    _host.showMessage(message);
}

void OutlineEditorPage::showError(const QString& message) {
    _errorMessage = message;
    repaint();
}

void OutlineEditorPage::markDirty() {
    _hasUnsavedChanges = true;
    _refreshDraftChanges();
    repaint();
    _scheduleDraftSave();
}

void OutlineEditorPage::markItemsDirty(const std::vector<OutlineItemPtr>& items) {
    _hasUnsavedChanges = true;
    for (const OutlineItemPtr& item : items) {
        _draftChanges.itemChanged(_outline, item);
    }
    const bool showChanges = _showChanges;
    if (_draftChanges.total() < 1 && !pageLabelsChanged()) {
        _showChanges = false;
    }
    _repaintKeepsShape = _showChanges == showChanges;
    repaint();
    _scheduleDraftSave();
}

void OutlineEditorPage::dismissError() {
    _errorMessage.reset();
    repaint();
}

QCoro::Task<> OutlineEditorPage::copyError() {
    QPointer<OutlineEditorPage> self(this);
    co_await _host.copyToClipboard(_errorMessage.value_or(QString()));
    if (self) {
        _showSnack(QStringLiteral("Copied error"));
    }
}

void OutlineEditorPage::toggleViewport() {
    _showViewport = !_showViewport;
    repaint();
}

void OutlineEditorPage::setViewportPage(int page) {
    // Every report repaints, also when the page is the same; the outline's rows stay where
    // they stand while the pages scroll.
    _viewportPage = page;
    _repaintKeepsShape = true;
    repaint();
}

void OutlineEditorPage::toggleShowChanges() {
    _showChanges = !_showChanges;
    repaint();
}

QCoro::Task<> OutlineEditorPage::handleFileMenuSelection(std::optional<FileMenuChoice> choice) {
    if (!choice) {
        co_return;
    }
    if (const auto* recent = std::get_if<RecentDocument>(&*choice)) {
        co_await _openRecentDocument(*recent);
        co_return;
    }
    if (const auto* groups = std::get_if<OpenGroupsInPdf>(&*choice)) {
        openInPdfUpToLevel(groups->level);
        co_return;
    }
    switch (std::get<FileMenuAction>(*choice)) {
    case FileMenuAction::load:
        co_await loadPdf();
        break;
    case FileMenuAction::save:
        co_await savePdf();
        break;
    case FileMenuAction::revert:
        co_await revertToSaved();
        break;
    case FileMenuAction::pageNumbers:
        co_await editPageLabels();
        break;
    case FileMenuAction::importText:
        co_await importOutlineFromText();
        break;
    case FileMenuAction::outlineFromHeadings:
        co_await outlineFromHeadings();
        break;
    case FileMenuAction::exportText:
        co_await exportOutlineAsText();
        break;
    case FileMenuAction::setAsideDrafts:
        co_await openSetAsideDrafts();
        break;
    case FileMenuAction::toggleReplaceExisting:
        _replaceExistingOutlines = !_replaceExistingOutlines;
        repaint();
        // The option travels with the recovery draft, so switching it is an unsaved change.
        markItemsDirty({});
        break;
    case FileMenuAction::toggleShowOutlineOnOpen:
        toggleShowOutlineOnOpen();
        break;
    case FileMenuAction::toggleViewport:
        toggleViewport();
        break;
    case FileMenuAction::showShortcuts:
        _host.showKeyboardShortcuts();
        break;
    case FileMenuAction::showAbout:
        _host.showAbout();
        break;
    }
}

QCoro::Task<bool> OutlineEditorPage::confirmExit() {
    if (!_hasUnsavedChanges) {
        co_return true;
    }
    QPointer<OutlineEditorPage> self(this);
    const std::optional<PendingExitAction> choice = co_await _host.askAboutUnsavedChanges();
    if (!self || !choice) {
        co_return !self;
    }
    switch (*choice) {
    case PendingExitAction::save:
        co_return co_await savePdf();
    case PendingExitAction::ignore: {
        // The draft stays for the next start, so it must hold the last edits too, even those
        // whose delayed write has not come yet; a draft that cannot be written keeps the
        // window open with the error, rather than lose them.
        const bool written = co_await _persistCurrentDraftIfNeeded();
        co_return written || !self;
    }
    case PendingExitAction::cancel:
        break;
    }
    co_return false;
}

void OutlineEditorPage::toggleTypePrintedPageNumbers() {
    _typePrintedPageNumbers = !_typePrintedPageNumbers;
    repaint();
    // Kept with the recovery draft, as the replace option is.
    markItemsDirty({});
}

} // namespace quirewell
