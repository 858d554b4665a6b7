// Ways back to the file as it is saved: discarding a recovered draft, reverting the edits.
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"

#include "pdf/pdf_document.h"
#include "store/path_rules.h"

#include <QTimer>

namespace quirewell {

// Asks first, then leaves the work to `_reopenWithoutDraft`, as `revertToSaved` does; the two
// differ in when they apply and in their wording.
QCoro::Task<> OutlineEditorPage::discardDraft() {
    // `_refuseWhileBusy` comes last because it shows a message, which should appear only when
    // there is a draft to discard.
    if (!_showDraftNotice || !canRevert() || _refuseWhileBusy()) {
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    const QString name = PathRules::baseName(*_documentPath);
    // Made outside the co_await: g++ 12 cannot build braced initialisers in one.
    Question question;
    question.title = tr("Discard the recovered draft?");
    question.text = tr("The edits recovered from the draft of %1, and any made since, will be "
                       "lost. The file opens as it is saved.")
                        .arg(name);
    question.answers << tr("Discard draft") << tr("Cancel");
    question.safeAnswer = 1; // Return keeps the edits
    const std::optional<int> answer = co_await _host.ask(std::move(question));
    // Closing the question without an answer gives none, which also differs from 0 and so counts
    // as cancelling.
    if (!self || answer != 0) {
        co_return;
    }
    co_await _reopenWithoutDraft(tr("Discarded the draft of %1").arg(name),
                                 QStringLiteral("Could not discard draft: "));
}

QCoro::Task<> OutlineEditorPage::revertToSaved() {
    if (!canRevert() || _refuseWhileBusy()) {
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    const QString name = PathRules::baseName(*_documentPath);
    // With nothing unsaved there is nothing to lose, so the file is read again without a question.
    if (_hasUnsavedChanges) {
        Question question;
        question.title = tr("Revert to the saved file?");
        question.text = tr("The changes to %1 that are not saved will be lost, with its recovery "
                           "draft. The file opens as it is saved.")
                            .arg(name);
        question.answers << tr("Revert") << tr("Cancel");
        question.safeAnswer = 1; // Return keeps the edits
        const std::optional<int> answer = co_await _host.ask(std::move(question));
        if (!self || answer != 0) {
            co_return;
        }
    }
    co_await _reopenWithoutDraft(tr("Reverted to the saved %1").arg(name),
                                 QStringLiteral("Could not revert: "));
}

// Reads the file completely before it removes the draft or replaces anything. If reading fails, or
// the user gives up on the password, both the edits and their draft are still there.
QCoro::Task<> OutlineEditorPage::_reopenWithoutDraft(QString done, QString failurePrefix) {
    // The question may have stayed open while something else began.
    if (!canRevert() || _refuseWhileBusy()) {
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    // A copy, because `_takeDocument` replaces `_documentPath` while the path is still in use
    // here.
    const QString path = *_documentPath;
    ++_loadsBegun;
    _isLoading = true;
    _loadingName = PathRules::baseName(path);
    repaint();
    const PdfDocument::ReleaseHold hold;
    std::optional<QString> failure;
    try {
        // Tries the password that opened the document before, so the user is asked only if it no
        // longer fits.
        std::optional<ReadDocument> opened =
            co_await _readAskingPassword(path, std::nullopt, _loadingName, _pdfPassword);
        if (!self) {
            co_return;
        }
        if (opened) {
            // A draft write still to come or running would bring back the draft removed next.
            if (_draftSaveTimer != nullptr) {
                // The timer is stopped before the wait, not after it; otherwise it could start
                // another write while the running one is being waited for.
                _draftSaveTimer->stop();
            }
            co_await _draftWritesEnded();
            if (!self) {
                co_return;
            }
            failure = co_await _removeDraft(path);
            if (!self) {
                co_return;
            }
            if (failure) {
                // The edits stay, and so must their draft.
                if (_hasUnsavedChanges) {
                    _scheduleDraftSave();
                }
            } else {
                DocumentReader::Document& read = opened->document;
                const QStringList warnings = read.warnings;
                // Given no draft, `_opening` makes the edited outline a plain copy of the file's,
                // so the page ends up without unsaved changes.
                Opening opening =
                    _opening(std::move(read.bytes), path, read.pageCount, read.pageLabels,
                             read.showOutlineOnOpen, std::move(opened->outline), std::nullopt);
                opening.password = std::move(opened->password);
                _takeDocument(std::move(opening), false);
                _isLoading = false;
                _confirm(done, std::nullopt, warnings);
            }
        }
    } catch (const std::exception& e) {
        // Uses only what the coroutine itself holds, so it needs no check that the page still
        // exists; that check follows below.
        failure = failurePrefix + QString::fromUtf8(e.what());
    }
    if (!self) {
        co_return;
    }
    // Reached after success, failure and giving up alike, so the page does not stay marked as
    // loading.
    _isLoading = false;
    if (failure) {
        showError(*failure);
    } else {
        repaint();
    }
}

} // namespace quirewell
