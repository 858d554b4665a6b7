// Recovery drafts: the change set, the delayed draft write, the draft of the document being
// replaced, the restore at start-up.
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"

#include "editor/document_reader.h"
#include "store/path_rules.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace quirewell {

namespace {

constexpr int draftDelayMs = 450;

} // namespace

// A named file takes the place of the draft restore. The Task objects are dropped here: QCoro
// coroutines start at once and run on without them, so errors have to be handled inside the
// coroutines.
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
    // With neither outline nor page label changes left there is nothing to list, so the changes
    // view closes itself.
    if (_draftChanges.total() < 1 && !pageLabelsChanged()) {
        _showChanges = false;
    }
}

void OutlineEditorPage::_scheduleDraftSave() {
    if (_draftSaveTimer == nullptr) {
        _draftSaveTimer = new QTimer(this);
        _draftSaveTimer->setObjectName(QStringLiteral("draftDelay"));
        _draftSaveTimer->setSingleShot(true);
        _draftSaveTimer->setInterval(draftDelayMs);
        connect(_draftSaveTimer, &QTimer::timeout, this, [this] { auto saving = _saveDraft(); });
    }
    // Restarted: a burst of edits writes one draft, after its last edit.
    _draftSaveTimer->start();
}

// Writes the current state as a draft, with one write running at a time. Requests are counted: if
// request 3 is being written when 4 and 5 arrive, those two wait, and the loop makes one further
// pass that covers both, setting _draftsWritten to 5. The answer is whether the last write
// succeeded.
QCoro::Task<bool> OutlineEditorPage::_saveDraft() {
    if (!_documentPath) {
        // Without a path there is no file to keep a draft for, which counts as success.
        co_return true;
    }
    ++_draftsAsked;
    if (_draftWriting) {
        // The write running now is followed by one of the state asked for here.
        co_return co_await _draftWritesEnded();
    }
    _draftWriting = true;
    _draftWritesFailed = false;
    QPointer<OutlineEditorPage> self(this);
    while (!_draftWritesFailed && _draftsWritten < _draftsAsked) {
        // Copied before the state is gathered. Requests that arrive during the save raise
        // _draftsAsked above this number and so cause another pass; storing the later count
        // afterwards would mark unsaved edits as written.
        const int asked = _draftsAsked;
        OutlineDraft draft;
        draft.savedAt = QDateTime::currentDateTime();
        draft.path = _documentPath;
        draft.pageCount = _pageCount;
        draft.file = _documentFile;
        draft.replaceExistingOutlines = _replaceExistingOutlines;
        draft.typePrintedPageNumbers = _typePrintedPageNumbers;
        if (pageLabelsChanged()) {
            draft.pageLabels = _pageLabels;
        }
        if (showOutlineOnOpenChanged()) {
            draft.showOutlineOnOpen = _showOutlineOnOpen;
        }
        draft.outline = _outline;
        try {
            const std::optional<DraftProblem> setAside = co_await OutlineDraftStore::save(draft);
            // The page may have been destroyed while the save ran, so no member may be touched
            // before this check.
            if (!self) {
                co_return false;
            }
            _draftsWritten = asked;
            // A file of another version or one this version cannot read was where the draft
            // goes: it was set aside, not written over.
            if (setAside) {
                _noteDraftProblem(*setAside);
            }
        } catch (const std::exception& e) {
            if (!self) {
                co_return false;
            }
            // Ends the loop even when newer requests are pending, and those waiting get false as
            // well. The next request starts afresh, as _draftsWritten was not advanced.
            _draftWritesFailed = true;
            showError(QStringLiteral("Could not save draft: ") + QString::fromUtf8(e.what()));
        }
    }
    // Cleared before the signal: a waiter resumed by it may ask for a new save, which has to start
    // its own write and not wait for a signal already sent. The result is copied first because
    // such a save resets _draftWritesFailed.
    _draftWriting = false;
    const bool written = !_draftWritesFailed;
    emit draftWritesEnded(written);
    co_return written;
}

QCoro::Task<bool> OutlineEditorPage::_draftWritesEnded() {
    // With no write running, the outcome of the latest one answers at once.
    if (!_draftWriting) {
        co_return !_draftWritesFailed;
    }
    QPointer<OutlineEditorPage> self(this);
    const bool written = co_await qCoro(this, &OutlineEditorPage::draftWritesEnded);
    co_return self&& written;
}

QCoro::Task<bool> OutlineEditorPage::_persistCurrentDraftIfNeeded() {
    // A pending delayed write is cancelled, or it could fire once another document is in the page.
    // Unsaved changes are then written now; with none, a write already running is still waited
    // for.
    if (_draftSaveTimer != nullptr) {
        _draftSaveTimer->stop();
    }
    if (_documentPath && _hasUnsavedChanges) {
        co_return co_await _saveDraft();
    }
    co_return co_await _draftWritesEnded();
}

// Hands the failure back as text, none meaning success, so that the caller can show it together
// with its own message. The path is taken by value because the coroutine can outlive the call's
// arguments.
QCoro::Task<std::optional<QString>> OutlineEditorPage::_removeDraft(QString path) {
    QPointer<OutlineEditorPage> self(this);
    std::vector<DraftProblem> problems;
    std::optional<QString> failure;
    try {
        problems = co_await OutlineDraftStore::remove(path);
    } catch (const std::exception& e) {
        failure = QStringLiteral("Could not remove draft: ") + QString::fromUtf8(e.what());
    }
    if (self) {
        _reportDraftProblems(problems, path);
    }
    co_return failure;
}

void OutlineEditorPage::_reportDraftProblems(const std::vector<DraftProblem>& problems,
                                             const std::optional<QString>& path) {
    // Without a path every problem is reported, and testing for that first keeps *path from being
    // read when it is empty.
    for (const DraftProblem& problem : problems) {
        // A damaged file has just been set aside: this is its one chance to be said. One of
        // another version stays, and is said when its document is opened.
        const bool ours = !path || (problem.path && PathRules::equal(*problem.path, *path)) ||
                          problem.readFrom == OutlineDraftStore::fileForPath(*path);
        if (problem.damaged || ours) {
            _noteDraftProblem(problem);
        }
    }
}

void OutlineEditorPage::_noteDraftProblem(const DraftProblem& problem) {
    // Damage decides first. Otherwise, a file still where it was read from was left in place, and
    // a differing location means it was moved aside.
    const StoreNotice::Kind kind = problem.damaged ? StoreNotice::Kind::draftUnreadable
                                   : problem.file == problem.readFrom
                                       ? StoreNotice::Kind::draftsLeftAsTheyAre
                                       : StoreNotice::Kind::draftOfAnotherVersion;
    _storeNotice.add(kind, problem.message());
    repaint();
}

void OutlineEditorPage::dismissStoreNotice() {
    _storeNotice.clear();
    repaint();
}

QCoro::Task<> OutlineEditorPage::openSetAsideDrafts() {
    QPointer<OutlineEditorPage> self(this);
    std::vector<SetAsideDraft> drafts;
    try {
        drafts = co_await OutlineDraftStore::setAsideDrafts();
    } catch (const std::exception& e) {
        if (self) {
            showError(QStringLiteral("Could not list the drafts set aside: ") +
                      QString::fromUtf8(e.what()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    if (drafts.empty()) {
        _host.showMessage(tr("No recovery drafts are set aside"));
        co_return;
    }
    const std::optional<int> chosen =
        co_await _host.chooseSetAsideDraft(drafts, _pdfBytes.has_value());
    // The dialog leaves time for the page, the PDF or the busy state to change, so all are checked
    // again, and the index is checked before it is used on drafts.
    if (!self || !chosen || *chosen < 0 || std::size_t(*chosen) >= drafts.size() || !_pdfBytes ||
        _refuseWhileBusy()) {
        co_return;
    }
    const SetAsideDraft& aside = drafts[std::size_t(*chosen)];
    if (!aside.draft || aside.draft->outline.empty()) {
        const QString why = aside.draft     ? tr("it holds no items")
                            : aside.damaged ? tr("it could not be read")
                                            : tr("it was written by another version of Quirewell");
        showError(tr("The draft of %1 cannot be applied: %2").arg(aside.documentName, why));
        co_return;
    }
    OutlineList items;
    // Copies, so that the target and origin changes below do not reach the items of the stored
    // draft.
    for (const OutlineItemPtr& item : aside.draft->outline) {
        items.push_back(item->copy());
    }
    // Targets of another file are not this one's; origins pair the items with this file's
    // entries only when the draft is of this file.
    const bool thisFile = _documentPath && aside.draft->path &&
                          PathRules::equal(*aside.draft->path, *_documentPath) &&
                          !aside.draft->differenceFrom(_pageCount, _documentFile);
    if (!thisFile) {
        const int retargeted = OutlineItem::dropTargetsNotIn(_baselineOutline, items);
        for (const QString& warning : _retargetedWarning(retargeted)) {
            _host.showMessage(warning);
        }
    } else if (!aside.draft->hasOrigins) {
        OutlineItem::adoptOriginsByPosition(_baselineOutline, items);
    }
    importItems(std::move(items), ImportPlacement::replace);
    _showSnack(tr("Applied the draft of %1 set aside").arg(aside.documentName));
}

QCoro::Task<> OutlineEditorPage::showStoreNoticeDetails() {
    if (_storeNotice.empty()) {
        co_return;
    }
    Question question;
    question.title = tr("Files set aside");
    question.text = _storeNotice.details().join(QStringLiteral("\n\n"));
    question.answers << tr("Close");
    co_await _host.ask(std::move(question));
}

// Three answers: an empty one to open the file as it is, a draft to apply, or cancelled, on which
// the caller opens nothing. A draft that shows no difference from the file is passed on without a
// question.
QCoro::Task<OutlineEditorPage::FittingDraft>
OutlineEditorPage::_draftIfItFits(std::optional<OutlineDraft> draft, QString path, int pageCount) {
    if (!draft) {
        co_return FittingDraft{};
    }
    const std::optional<QString> difference =
        draft->differenceFrom(pageCount, DraftSourceFile::of(path));
    if (!difference) {
        co_return FittingDraft{.cancelled = false, .draft = std::move(draft)};
    }
    QPointer<OutlineEditorPage> self(this);
    const QString name = PathRules::baseName(path);
    // Made outside the co_await: g++ 12 cannot build braced initialisers in one.
    Question question;
    question.title = tr("A draft for another file?");
    question.text = tr("The recovery draft of %1 may not belong to the file there now: %2. Open "
                       "the file as it is and keep the draft aside, or apply the draft anyway?")
                        .arg(name, *difference);
    question.answers << tr("Open the file as it is") << tr("Apply the draft");
    const std::optional<int> answer = co_await _host.ask(std::move(question));
    if (!self || !answer) {
        co_return FittingDraft{.cancelled = true, .draft = std::nullopt};
    }
    // Answers are indexes in the order added above: 0 opens the file as it is, 1 applies the
    // draft.
    if (*answer == 1) {
        co_return FittingDraft{
            .cancelled = false, .draft = std::move(draft), .forAnotherFile = true};
    }
    const std::optional<QString> kept = co_await OutlineDraftStore::setAside(path);
    if (self && kept) {
        _host.showMessage(tr("The recovery draft of %1 is kept as %2").arg(name, *kept));
    }
    co_return FittingDraft{};
}

// Reopens the document of the newest draft. The load count is taken before the first wait and
// compared again before anything is opened: if it was 0 and the user opens a file meanwhile, it is
// 1, and the restore ends without touching that document.
QCoro::Task<> OutlineEditorPage::_restoreDraft() {
    QPointer<OutlineEditorPage> self(this);
    const int loadsBefore = _loadsBegun;
    try {
        const StoredDrafts stored = co_await OutlineDraftStore::loadAll();
        if (!self) {
            co_return;
        }
        _reportDraftProblems(stored.problems, std::nullopt);
        const std::optional<OutlineDraft> newest = stored.newest();
        if (!newest || !newest->path) {
            co_return;
        }
        const QString path = *newest->path;
        // A missing source ends the restore but leaves the draft stored, so it can be found again
        // once the PDF is back.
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
        FittingDraft fitting = co_await _draftIfItFits(newest, path, read.pageCount);
        // Not answered: nothing is opened, and the next start asks again.
        if (!self || _loadsBegun != loadsBefore || fitting.cancelled) {
            co_return;
        }
        const std::optional<OutlineDraft> draft = std::move(fitting.draft);
        const int pageCount = read.pageCount;
        QStringList warnings = read.warnings;
        Opening opening = _opening(std::move(read.bytes), path, pageCount, read.pageLabels,
                                   read.showOutlineOnOpen, std::move(opened->outline), draft,
                                   fitting.forAnotherFile);
        warnings += _retargetedWarning(opening.retargeted);
        opening.password = std::move(opened->password);
        // Turns false when the draft is removed below, which makes the closing message say loaded
        // and not recovered.
        bool restored = draft.has_value();
        std::optional<QString> failure;
        // A draft that would load as clean holds nothing the file does not: it goes.
        if (draft && !opening.unsaved) {
            failure = co_await _removeDraft(path);
            if (!self || _loadsBegun != loadsBefore) {
                co_return;
            }
            restored = false;
        }
        // Nothing is awaited between the last check of the load count and this call, so it cannot
        // displace a document the user has opened meanwhile.
        _takeDocument(std::move(opening), restored);
        repaint();
        const std::optional<QString> recordFailure =
            co_await _recordRecentDocument(path, pageCount);
        if (self) {
            // If both failed, the draft removal is the failure passed on.
            _confirm(restored ? tr("Recovered draft outline")
                              : tr("Loaded ") + PathRules::baseName(path),
                     failure ? failure : recordFailure, warnings);
        }
    } catch (const std::exception& e) {
        // After a newer load the error concerns a document no longer wanted, so it is dropped.
        if (self && _loadsBegun == loadsBefore) {
            showError(QStringLiteral("Could not restore draft: ") + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace quirewell
