// Opening documents: the open dialog and the load flow.
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"

#include "pdf/pdf_document.h"
#include "pdf/pdf_error.h"

#include "editor/document_reader.h"
#include "model/outline_walk.h"
#include "store/path_rules.h"

namespace quirewell {

namespace {

// How many items are below the given ones, at every depth. Not a lambda inside the coroutine
// that needs it: g++ 12 mishandles those.
std::size_t itemsBelow(const OutlineList& items) {
    // The walk visits the given items as well as what lies below them, so their number is taken
    // off at the end. Two items with three children each are counted as 8, and 8 - 2 gives 6.
    std::size_t count = 0;
    walkOutline(items, [&count](const OutlineItemPtr&, const OutlineList&, std::size_t,
                                const OutlineItemPtr&) {
        ++count;
        return OutlineWalk::into;
    });
    return count - items.size();
}

} // namespace

// Works out the whole state a document opens with, from what was read of the file and the draft,
// if there is one, without touching the page itself; `_takeDocument` puts the result in place.
// Without a draft the edited outline is a copy of the baseline, and the page labels and the
// show-outline setting equal the file's.
OutlineEditorPage::Opening OutlineEditorPage::_opening(QByteArray bytes, QString path,
                                                       int pageCount, PageLabels labels,
                                                       bool showOutline, OutlineList baseline,
                                                       const std::optional<OutlineDraft>& draft,
                                                       bool draftForAnotherFile) {
    // The values go by position, so they must keep the order of the fields in `Opening`.
    // `showOutline` stands twice: once as the file's own setting and once as the edited one, which
    // only a draft changes further down.
    Opening opening{std::move(bytes),
                    std::move(path),
                    pageCount,
                    labels,
                    {},
                    showOutline,
                    showOutline,
                    std::move(baseline),
                    {},
                    {},
                    false,
                    std::nullopt,
                    {}};
    // The edited outline shares no item with the baseline, nor with the draft.
    for (const auto& item : draft ? draft->outline : opening.baseline) {
        opening.edited.push_back(item->copy());
    }
    // A draft that carries no origins has its items paired with the file's by position. This comes
    // before the next step, which matches items by origin.
    if (draft && !draft->hasOrigins) {
        OutlineItem::adoptOriginsByPosition(opening.baseline, opening.edited);
    }
    if (draft && !draftForAnotherFile) {
        OutlineItem::adoptKeptByOrigin(opening.baseline, opening.edited);
    }
    // Targets made for another file may not exist in this one. Those not found in the baseline are
    // dropped, and their number is kept for the warning shown after loading.
    if (draft && draftForAnotherFile) {
        opening.retargeted = OutlineItem::dropTargetsNotIn(opening.baseline, opening.edited);
    }
    // Compared only now, after origins and targets are settled; earlier, the changes would
    // describe an outline that is not the one shown.
    opening.changes = DraftChangeSet::compare(opening.baseline, opening.edited);
    opening.editedPageLabels = draft && draft->pageLabels ? *draft->pageLabels : opening.pageLabels;
    if (draft && draft->showOutlineOnOpen) {
        opening.editedShowOutline = *draft->showOutlineOnOpen;
    }
    // Changed items are not the only reason to count as unsaved. A draft with no item changed, but
    // with `replaceExistingOutlines` off or printed page numbers on, still holds a choice the file
    // does not, and so do differing page labels or a differing show-outline setting.
    opening.unsaved =
        opening.changes.total() >= 1 || opening.editedShowOutline != opening.showOutline ||
        (draft && (!draft->replaceExistingOutlines || draft->typePrintedPageNumbers)) ||
        opening.editedPageLabels != opening.pageLabels;
    // Without a draft `draftReplaceExisting` stays none, which `_takeDocument` reads as "keep the
    // current choice", while `typePrinted` stays false and does reset its setting.
    if (draft) {
        opening.draftReplaceExisting = draft->replaceExistingOutlines;
        opening.typePrinted = draft->typePrintedPageNumbers;
    }
    return opening;
}

// Gives a list rather than a string so that the caller can append it as it is: for 0 items it is
// empty and adds no warning.
QStringList OutlineEditorPage::_retargetedWarning(int retargeted) {
    if (retargeted == 0) {
        return {};
    }
    return {(retargeted == 1 ? tr("1 item of the draft led to a place in the file it was made "
                                  "for: it will be saved on the page its row shows")
                             : tr("%1 items of the draft led to places in the file it was made "
                                  "for: they will be saved on the pages their rows show")
                                   .arg(retargeted))};
}

// Swaps the old document for the new one in one go. There is no co_await in here, so no other
// coroutine can see the state of two documents mixed. It does not repaint; that is left to the
// callers.
void OutlineEditorPage::_takeDocument(Opening opening, bool showDraftNotice) {
    ++_shapeRevision;
    _pdfBytes = std::move(opening.bytes);
    _pdfPassword = std::move(opening.password);
    _documentPath = std::move(opening.path);
    _pageCount = opening.pageCount;
    _baselinePageLabels = std::move(opening.pageLabels);
    _pageLabels = std::move(opening.editedPageLabels);
    _baselineShowOutlineOnOpen = opening.showOutline;
    _showOutlineOnOpen = opening.editedShowOutline;
    _viewportPage = 1;
    _hasUnsavedChanges = opening.unsaved;
    _showDraftNotice = showDraftNotice;
    _showChanges = false;
    _draftChanges = std::move(opening.changes);
    if (opening.draftReplaceExisting) {
        _replaceExistingOutlines = *opening.draftReplaceExisting;
    }
    _typePrintedPageNumbers = opening.typePrinted;
    // Reads the path set above, so it has to come after that assignment.
    _documentFile = _documentPath ? DraftSourceFile::of(*_documentPath) : std::nullopt;
    // Nothing of the new document waits to be written; a write of the old one may still end.
    _draftsAsked = _draftsWritten;
    _expandedItems.clear();
    _selectedItem.reset();
    // The old items' row keys would keep them alive for as long as the program runs.
    _rowKeys.clear();
    _clearHistory();
    // Matches and the rows opened for them belong to the old outline; -1 stands for no current
    // match.
    _findMatches.clear();
    _findMatchSet.clear();
    _currentMatch = -1;
    _expandedBeforeFind.clear();
    // The list objects stay: views and pending work refer to them.
    _outline.clear();
    _outline.insert(_outline.end(), opening.edited.begin(), opening.edited.end());
    _baselineOutline = std::move(opening.baseline);
}

// True means the request is refused and the user has been told why, so callers just return.
// `_loadStarting` covers the time when the old document's draft is still being written and
// `_isLoading` is not set yet.
bool OutlineEditorPage::_refuseWhileBusy() {
    if (_isSaving) {
        _showSnack(tr("Wait until the PDF being saved is written"));
        return true;
    }
    if (_isLoading || _loadStarting) {
        _showSnack(tr("Wait until the PDF being opened is read"));
        return true;
    }
    return false;
}

// The page may be destroyed while a coroutine waits. Here and in the other flows `self` turns null
// then, so it is checked after a co_await before any member is used.
QCoro::Task<> OutlineEditorPage::loadPdf() {
    QPointer<OutlineEditorPage> self(this);
    const std::optional<EditorHost::OpenedFile> file = co_await _host.chooseFileToOpen();
    if (!self || !file) {
        co_return;
    }
    co_await loadPdfFromPathOrBytes(file->path, file->bytes, file->name);
}

QCoro::Task<> OutlineEditorPage::loadPdfFromPathOrBytes(std::optional<QString> path,
                                                        std::optional<QByteArray> bytes,
                                                        std::optional<QString> displayName) {
    // Nothing suspends between this check and the setting of `_loadStarting`, so two requests in
    // quick succession cannot both get through.
    if (_refuseWhileBusy()) {
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    ++_loadsBegun;
    // Edits whose draft cannot be written would be lost with the switch: stay, with the error.
    _loadStarting = true;
    const bool kept = co_await _persistCurrentDraftIfNeeded();
    if (!self) {
        co_return;
    }
    // Cleared before the result is looked at; otherwise a draft that could not be written would
    // leave the page refusing to open anything. There is no co_await between here and `_isLoading
    // = true`, so the page does not look idle in between.
    _loadStarting = false;
    if (!kept) {
        co_return;
    }
    const QString shownName = PathRules::baseName(path ? *path : displayName.value_or(QString()));
    _isLoading = true;
    _loadingName = shownName;
    repaint();
    // The document read is freed once the outline is shown, not while it is being built.
    const PdfDocument::ReleaseHold hold;
    try {
        // `path` is copied because it is needed again below, while the bytes are handed over. The
        // open document is untouched up to here, so giving up on the password leaves it as it was.
        std::optional<StartedReading> started =
            co_await _startReadingAskingPassword(path, std::move(bytes), shownName);
        if (!self) {
            co_return;
        }
        if (!started) {
            // The user gave up on the password: nothing changes.
            _isLoading = false;
            repaint();
            co_return;
        }
        // Refers into `started`, which lives until the end of this block together with the reading
        // that the steps below go on with.
        const DocumentReader::Document& opened = started->opened;
        std::optional<OutlineDraft> draft;
        bool forAnotherFile = false;
        // Drafts are looked up by path, so a document given as bytes alone opens without one.
        if (path) {
            const StoredDrafts stored = co_await OutlineDraftStore::loadAll();
            if (!self) {
                co_return;
            }
            _reportDraftProblems(stored.problems, path);
            FittingDraft fitting =
                co_await _draftIfItFits(stored.forPath(*path), *path, opened.pageCount);
            if (!self) {
                co_return;
            }
            // Not answered: the document is not opened, and opening it again asks again.
            if (fitting.cancelled) {
                _isLoading = false;
                repaint();
                co_return;
            }
            // May still be none although the file has stored drafts; the document then opens as if
            // it had none.
            draft = std::move(fitting.draft);
            forAnotherFile = fitting.forAnotherFile;
        }
        const QString name = path ? *path : displayName.value_or(QString());
        QStringList warnings;
        std::optional<QString> failure;
        // Without a draft the outline can appear while it is still being read. With one, the page
        // keeps showing the old document until the whole outline is there, because pairing needs
        // all of it.
        if (!draft) {
            // Nothing to pair with the file's outline: it shows as it is read.
            std::optional<QStringList> said =
                co_await _takeAsItIsRead(*started->reading, opened, name, started->password);
            if (!self || !said) {
                co_return;
            }
            warnings = std::move(*said);
        } else {
            // A draft is paired with the whole outline.
            std::optional<WholeRead> whole = co_await _readTheRest(*started->reading, opened);
            if (!self || !whole) {
                co_return;
            }
            DocumentReader::Document& read = whole->document;
            warnings = read.warnings;
            Opening opening =
                _opening(std::move(read.bytes), name, read.pageCount, read.pageLabels,
                         read.showOutlineOnOpen, std::move(whole->outline), draft, forAnotherFile);
            warnings += _retargetedWarning(opening.retargeted);
            opening.password = std::move(started->password);
            // A draft that would load as clean holds nothing the file does not: it goes.
            if (!opening.unsaved) {
                // A draft was only looked for with a path, so `*path` holds a value here. If the
                // removal fails the document opens all the same, and the failure is passed on to
                // the closing message.
                failure = co_await _removeDraft(*path);
                if (!self) {
                    co_return;
                }
                // With the draft gone, the notice stays hidden and the message says "Loaded"
                // instead of "Loaded draft for".
                draft.reset();
            }
            const bool notice = draft && opening.unsaved;
            _takeDocument(std::move(opening), notice);
            repaint();
        }
        // `opened` is still whole here: both ways of reading were given a copy of it, so the moves
        // above did not empty it.
        if (path) {
            std::optional<QString> recordFailure =
                co_await _recordRecentDocument(*path, opened.pageCount);
            if (!self) {
                co_return;
            }
            // Only one failure is reported; that of removing the draft goes before that of
            // recording the document.
            failure = failure ? failure : recordFailure;
        }
        _confirm((draft ? tr("Loaded draft for ") : tr("Loaded ")) + PathRules::baseName(name),
                 failure, warnings);
    } catch (const std::exception& e) {
        // The exception may arrive after the page is gone, in which case there is nowhere to show
        // it.
        if (self) {
            // Names the file that failed: the document still open is not the one at fault.
            showError(QStringLiteral("Could not load %1: ")
                          .arg(shownName.isEmpty() ? QStringLiteral("PDF") : shownName) +
                      QString::fromUtf8(e.what()));
        }
    }
    // Success and failure both end here. The early returns above that leave a living page clear
    // `_isLoading` themselves, and they come before any progress is set.
    if (self) {
        _isLoading = false;
        _loadingProgress.reset();
        repaint();
    }
}

// Shows the outline while it is read. The top level comes first, as rows without children; later
// steps fill those rows in range by range, and the last one gives the warnings. None is returned
// only when the page is gone. The caller must keep `reading` alive until this ends, as it is held
// by reference.
QCoro::Task<std::optional<QStringList>>
OutlineEditorPage::_takeAsItIsRead(DocumentReading& reading, DocumentReader::Document opened,
                                   QString name, std::string password) {
    QPointer<OutlineEditorPage> self(this);
    bool taken = false;
    try {
        for (;;) {
            DocumentReader::Step step = co_await reading.next();
            if (!self) {
                co_return std::nullopt;
            }
            switch (step.kind) {
            // `_startReadingAskingPassword` has already taken this step, so there is nothing to do
            // for it.
            case DocumentReader::Step::Kind::opened:
                break;
            case DocumentReader::Step::Kind::topLevel: {
                // The bytes, the name and the password are copied, not moved, as the last step may
                // need the name and password again.
                Opening opening =
                    _opening(opened.bytes, name, opened.pageCount, opened.pageLabels,
                             opened.showOutlineOnOpen, step.outline.items(), std::nullopt);
                opening.password = password;
                _takeDocument(std::move(opening), false);
                // The top level has no origins yet: nothing is paired with the file until the
                // whole outline is there, and nothing differs from it meanwhile.
                _draftChanges = DraftChangeSet::empty();
                _hasUnsavedChanges = false;
                // From here on the page shows a document that is only partly read, so a failure
                // has to remove it.
                taken = true;
                // No top-level item is complete yet, but all of them count as items already.
                _loadingProgress = LoadingProgress{0, step.topLevelCount, _outline.size()};
                repaint();
                break;
            }
            case DocumentReader::Step::Kind::whole: {
                const OutlineList items = step.outline.items();
                // `step.from` is the place of the first item of this step in the top level. With
                // `from` at 20 and 10 items, rows 20 to 29 are filled in.
                for (std::size_t k = 0; k < items.size(); ++k) {
                    const OutlineItemPtr& read = items[k];
                    // The rows' items stay: they take what was read of them, and what is below.
                    for (const bool baseline : {true, false}) {
                        OutlineItem& shown =
                            *(baseline ? _baselineOutline : _outline).at(step.from + k);
                        shown.title = read->title;
                        shown.page = read->page;
                        shown.target = read->target;
                        shown.style = read->style;
                        shown.closed = read->closed;
                        shown.kept = read->kept;
                        shown.origin = read->origin;
                        // The baseline takes the children as read and the edited outline takes
                        // copies. Sharing them would let an edit change the baseline too, and the
                        // two would then never differ.
                        shown.children.clear();
                        for (const OutlineItemPtr& child : read->children) {
                            shown.children.push_back(baseline ? child : child->copy());
                        }
                    }
                }
                // The rows have gained children, so the shape of the outline has changed although
                // the list itself kept its size.
                ++_shapeRevision;
                _loadingProgress->done = step.from + items.size();
                // Only what lies below is added, since the top level was counted at the start.
                // With 50 top-level items and a step that brings 35 below its own, the count goes
                // from 50 to 85.
                _loadingProgress->items += itemsBelow(items);
                repaint();
                break;
            }
            case DocumentReader::Step::Kind::done:
                // When the file was read anew, this step carries a complete document of its own,
                // which replaces everything shown so far. Otherwise the rows are complete, and
                // both outlines hold the same content, so no comparison is needed.
                if (step.readAnew) {
                    DocumentReader::Document& read = step.document;
                    Opening opening =
                        _opening(std::move(read.bytes), name, read.pageCount, read.pageLabels,
                                 read.showOutlineOnOpen, read.outline.items(), std::nullopt);
                    opening.password = std::move(password);
                    _takeDocument(std::move(opening), false);
                } else {
                    _draftChanges = DraftChangeSet::unchanged(_baselineOutline);
                }
                co_return step.document.warnings;
            }
        }
    } catch (...) {
        // If the top level was never taken, the previous document is still in place and stays. The
        // exception goes on to the caller, which shows it.
        if (self && taken) {
            _dropDocument();
        }
        throw;
    }
}

// Takes the same steps as `_takeAsItIsRead` but only gathers them, leaving the page as it is. None
// means the page is gone.
QCoro::Task<std::optional<OutlineEditorPage::WholeRead>>
OutlineEditorPage::_readTheRest(DocumentReading& reading, DocumentReader::Document opened) {
    QPointer<OutlineEditorPage> self(this);
    OutlineList outline;
    for (;;) {
        DocumentReader::Step step = co_await reading.next();
        if (!self) {
            co_return std::nullopt;
        }
        switch (step.kind) {
        case DocumentReader::Step::Kind::opened:
            break;
        case DocumentReader::Step::Kind::topLevel:
            outline = step.outline.items();
            break;
        case DocumentReader::Step::Kind::whole: {
            const OutlineList items = step.outline.items();
            // Overwrites the bare top-level items with the complete ones. The list already has its
            // full length from the top-level step, so the range from `step.from` on must fit into
            // it.
            std::copy(items.begin(), items.end(), outline.begin() + std::ptrdiff_t(step.from));
            break;
        }
        case DocumentReader::Step::Kind::done:
            if (step.readAnew) {
                // The items are fetched before the document is moved. In the braces below, the
                // move comes first and would leave nothing to fetch them from.
                OutlineList read = step.document.outline.items();
                co_return WholeRead{std::move(step.document), std::move(read)};
            }
            // The other fields are known from the first step; the warnings are taken from the
            // last.
            opened.warnings = std::move(step.document.warnings);
            co_return WholeRead{std::move(opened), std::move(outline)};
        }
    }
}

// An empty opening clears the outlines, rows, history and matches the usual way. The resets that
// follow make sure that bytes, path and file count as absent, not as present but empty.
void OutlineEditorPage::_dropDocument() {
    _takeDocument(Opening{}, false);
    _pdfBytes.reset();
    _documentPath.reset();
    _documentFile.reset();
}

// Begins reading and goes on asking until a password opens the document or the user gives up,
// which gives none. Each try starts a new reading, so `path` and `bytes` are passed as copies and
// kept for the next one. Other errors than a password error pass through to the caller.
QCoro::Task<std::optional<OutlineEditorPage::StartedReading>>
OutlineEditorPage::_startReadingAskingPassword(std::optional<QString> path,
                                               std::optional<QByteArray> bytes, QString name,
                                               std::string password) {
    QPointer<OutlineEditorPage> self(this);
    while (true) {
        // No co_await inside a handler: the question is asked after it.
        std::optional<bool> wrongBefore;
        std::unique_ptr<DocumentReading> reading = DocumentReader::start(path, bytes, password);
        try {
            DocumentReader::Step opened = co_await reading->next();
            // The reading is handed on along with the document, already past its first step, so
            // the caller continues with the outline. The password that worked goes with it.
            co_return StartedReading{std::move(reading), std::move(opened.document),
                                     std::move(password)};
        } catch (const PdfPasswordError& e) {
            wrongBefore = e.passwordGiven();
        }
        // Reached only through the handler above, so `wrongBefore` is set by now.
        if (!self) {
            co_return std::nullopt;
        }
        const std::optional<QString> answer = co_await _host.askForPassword(name, *wrongBefore);
        if (!self || !answer) {
            co_return std::nullopt;
        }
        // Gives the password as UTF-8.
        password = answer->toStdString();
    }
}

// Reads a document to its end without showing any of it, so that a caller can still decide whether
// to put it in place. None means that the user gave up on the password or that the page is gone.
QCoro::Task<std::optional<OutlineEditorPage::ReadDocument>>
OutlineEditorPage::_readAskingPassword(std::optional<QString> path, std::optional<QByteArray> bytes,
                                       QString name, std::string password) {
    QPointer<OutlineEditorPage> self(this);
    std::optional<StartedReading> started =
        co_await _startReadingAskingPassword(path, std::move(bytes), name, std::move(password));
    if (!self || !started) {
        co_return std::nullopt;
    }
    // `started` owns the reading and must outlive this wait.
    std::optional<WholeRead> whole = co_await _readTheRest(*started->reading, started->opened);
    if (!self || !whole) {
        co_return std::nullopt;
    }
    co_return ReadDocument{std::move(whole->document), std::move(whole->outline),
                           std::move(started->password)};
}

} // namespace quirewell
