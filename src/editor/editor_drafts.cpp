// Recovery drafts: the change set, the delayed draft write, the draft of the document being
// replaced, the restore at start-up.
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"

#include "editor/document_reader.h"
#include "store/path_rules.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

namespace quirewell {

namespace {

constexpr int draftDelayMs = 450;

} // namespace

void OutlineEditorPage::start(std::optional<QString> file) {
    auto recent = _loadRecentDocuments();
    if (file) {
        auto loading = loadPdfFromPathOrBytes(std::move(file));
    } else {
        auto restore = _restoreDraft();
    }
}

bool OutlineEditorPage::openFile(const QString& path) {
    if (!acceptsFiles()) {
        return false;
    }
    auto loading = loadPdfFromPathOrBytes(path);
    return true;
}

void OutlineEditorPage::dismissDraftNotice() {
    _showDraftNotice = false;
    repaint();
}

void OutlineEditorPage::_refreshDraftChanges() {
    _draftChanges = DraftChangeSet::compare(_baselineOutline, _outline);
    if (_draftChanges.total() < 1) {
        _showChanges = false;
    }
}

void OutlineEditorPage::_scheduleDraftSave() {
    if (_draftSaveTimer == nullptr) {
        _draftSaveTimer = new QTimer(this);
        _draftSaveTimer->setSingleShot(true);
        _draftSaveTimer->setInterval(draftDelayMs);
        connect(_draftSaveTimer, &QTimer::timeout, this, [this] { auto saving = _saveDraft(); });
    }
    // Restarted: a burst of edits writes one draft, after its last edit.
    _draftSaveTimer->start();
}

QCoro::Task<bool> OutlineEditorPage::_saveDraft() {
    if (!_documentPath) {
        co_return true;
    }
    OutlineDraft draft;
    draft.savedAt = QDateTime::currentDateTime();
    draft.path = _documentPath;
    draft.pageCount = _pageCount;
    draft.replaceExistingOutlines = _replaceExistingOutlines;
    draft.outline = _outline;
    QPointer<OutlineEditorPage> self(this);
    try {
        co_await OutlineDraftStore::save(draft);
        co_return true;
    } catch (const std::exception& e) {
        if (self) {
            showError(QStringLiteral("Could not save draft: ") + QString::fromUtf8(e.what()));
        }
    }
    co_return false;
}

QCoro::Task<bool> OutlineEditorPage::_persistCurrentDraftIfNeeded() {
    if (_draftSaveTimer != nullptr) {
        _draftSaveTimer->stop();
    }
    if (_documentPath && _hasUnsavedChanges) {
        co_return co_await _saveDraft();
    }
    co_return true;
}

QCoro::Task<> OutlineEditorPage::_restoreDraft() {
    QPointer<OutlineEditorPage> self(this);
    const int loadsBefore = _loadsBegun;
    try {
        const std::optional<OutlineDraft> draft = co_await OutlineDraftStore::load();
        if (!self || !draft || !draft->path) {
            co_return;
        }
        const QString path = *draft->path;
        if (!QFileInfo(path).isFile()) {
            if (_loadsBegun == loadsBefore) {
                showError(QStringLiteral("Draft found, but the source PDF no longer exists: ") +
                          path);
            }
            co_return;
        }
        std::optional<ReadDocument> opened =
            co_await _readAskingPassword(path, std::nullopt, PathRules::baseName(path));
        // A document the user opened meanwhile wins over the draft of the last session, and a
        // password not given leaves the draft for another time.
        if (!self || _loadsBegun != loadsBefore || !opened) {
            co_return;
        }
        DocumentReader::Document& read = opened->document;
        const int pageCount = read.pageCount;
        const QStringList warnings = read.warnings;
        Opening opening = _opening(std::move(read.bytes), path, pageCount,
                                   OutlineItem::listFromJson(read.outline), draft);
        opening.password = std::move(opened->password);
        _takeDocument(std::move(opening), true);
        repaint();
        const std::optional<QString> recordFailure =
            co_await _recordRecentDocument(path, pageCount);
        if (self) {
            _confirm(tr("Recovered draft outline"), recordFailure, warnings);
        }
    } catch (const std::exception& e) {
        if (self && _loadsBegun == loadsBefore) {
            showError(QStringLiteral("Could not restore draft: ") + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace quirewell
