// Saving the edited outline into a new PDF, with the animated progress card.
#include "editor/document_reader.h"
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"

#include "model/outline_text_form.h"
#include "model/run_in_background.h"
#include "model/saved_values.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_outline_service.h"
#include "store/outline_draft_store.h"
#include "store/path_rules.h"
#include "store/whole_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quirewell {

namespace {

QString suggestedFileName(const std::optional<QString>& documentPath) {
    if (!documentPath) {
        return QStringLiteral("outlined.pdf");
    }
    const QString base = PathRules::baseName(*documentPath);
    const qsizetype dot = base.lastIndexOf(u'.');
    return (dot > 0 ? base.left(dot) : base) + QStringLiteral("-outlined.pdf");
}

std::optional<QString> initialFolder(const std::optional<QString>& documentPath) {
    if (!documentPath) {
        return std::nullopt;
    }
    const QString folder = PathRules::dirName(*documentPath);
    if (folder == u"." || !QFileInfo(folder).isDir()) {
        return std::nullopt;
    }
    return folder;
}

QCoro::Task<> writeInBackground(QString path, QByteArray bytes) {
    return runInBackground([path = std::move(path), bytes = std::move(bytes)] {
        WholeFile::writeAtomically(path, bytes);
    });
}

} // namespace

double OutlineEditorPage::saveProgressAt(double seconds, qint64 byteCount) {
    const double timeConstant = std::clamp(double(byteCount) / 1048576.0 * 0.45, 1.2, 8.0);
    return 0.12 + 0.64 * (1.0 - std::exp(-seconds / timeConstant));
}

void OutlineEditorPage::_updateSaveProgress(const QString& label, double value) {
    _saveProgress = value;
    _saveProgressLabel = label;
    repaint();
}

QTimer* OutlineEditorPage::startSaveProgressAnimator(qint64 byteCount) {
    auto* started = new QElapsedTimer;
    started->start();
    _updateSaveProgress(QStringLiteral("Generating outlines"), 0.12);
    auto* timer = new QTimer(this);
    timer->setInterval(120);
    connect(timer, &QObject::destroyed, [started] { delete started; });
    connect(timer, &QTimer::timeout, this, [this, started, byteCount] {
        const double value = saveProgressAt(double(started->elapsed()) / 1000.0, byteCount);
        if (value > _saveProgress) {
            _updateSaveProgress(QStringLiteral("Generating PDF"), std::clamp(value, 0.12, 0.76));
        }
    });
    timer->start();
    return timer;
}

QCoro::Task<bool> OutlineEditorPage::savePdf() {
    if (!_pdfBytes) {
        showError(QStringLiteral("Load a PDF first."));
        co_return false;
    }
    // Closing the window while a save runs asks whether to save: that second save waits.
    if (_refuseWhileBusy()) {
        co_return false;
    }
    if (OutlineItem::trimmedList(_outline).empty()) {
        showError(QStringLiteral("Add at least one outline item before saving."));
        co_return false;
    }
    QPointer<OutlineEditorPage> self(this);
    if (SavedValues::of(_outline, _pageCount).any()) {
        const bool go = co_await _confirmValuesNotSavedAsShown();
        if (!self || !go || _refuseWhileBusy()) {
            co_return false;
        }
    }
    // The dialog gives the name with its extension, and has asked about replacing that file.
    const std::optional<QString> chosen = co_await _host.chooseFileToSave(
        QStringLiteral("Save outlined PDF"), suggestedFileName(_documentPath),
        initialFolder(_documentPath), EditorHost::SavedKind::pdf);
    if (!self || !chosen || _refuseWhileBusy()) {
        co_return false;
    }
    // As the outline is now: the dialogs were modal, but a draft restore could have ended.
    OutlineList items = OutlineItem::trimmedList(_outline);
    const QStringList notSaved = SavedValues::of(_outline, _pageCount).sentences(true);
    if (items.empty()) {
        showError(QStringLiteral("Add at least one outline item before saving."));
        co_return false;
    }

    _isLoading = true;
    _isSaving = true;
    _saveProgress = 0.08;
    _saveProgressLabel = QStringLiteral("Preparing PDF");
    repaint();
    bool saved = false;
    try {
        saved = co_await _writeAndOpenSaved(std::move(items), *chosen, notSaved);
    } catch (const std::exception& e) {
        if (self) {
            showError(QStringLiteral("Could not save PDF: ") + QString::fromUtf8(e.what()));
        }
    }
    if (self) {
        _isLoading = false;
        _isSaving = false;
        _saveProgress = 0;
        repaint();
    }
    co_return saved;
}

QCoro::Task<bool> OutlineEditorPage::_confirmValuesNotSavedAsShown() {
    QPointer<OutlineEditorPage> self(this);
    const SavedValues::Report report = SavedValues::of(_outline, _pageCount);
    Question question{QStringLiteral("Some items will not be saved as shown"),
                      report.sentences().join(QStringLiteral(".\n")) + QStringLiteral("."),
                      {QStringLiteral("Go back"), QStringLiteral("Save anyway")},
                      std::nullopt};
    const std::optional<int> answer = co_await _host.ask(std::move(question));
    if (!self) {
        co_return false;
    }
    if (answer == 1) {
        co_return true;
    }
    // Go back, or the question closed: to the first item concerned, still in the outline.
    const SavedValues::Report now = SavedValues::of(_outline, _pageCount);
    if (now.first) {
        _expandPathToItem(now.first);
        _fieldToFocus = {now.first, !SavedValues::isLeftOut(*now.first), _fieldToFocus.request + 1};
        repaint();
    }
    co_return false;
}

QCoro::Task<bool> OutlineEditorPage::_writeAndOpenSaved(OutlineList items, QString target,
                                                        QStringList notSavedAsShown) {
    QPointer<OutlineEditorPage> self(this);
    // The written document is freed after the read-back, not beside it.
    const PdfDocument::ReleaseHold hold;
    co_await _host.nextFrame();
    if (!self) {
        co_return false;
    }
    const QByteArray source = *_pdfBytes;
    QPointer<QTimer> animator = startSaveProgressAnimator(source.size());
    QByteArray written;
    try {
        // Printed page numbers are written only when the user changed them: an unchanged file
        // keeps its own tree as it is.
        std::optional<PageLabels> labels;
        if (pageLabelsChanged()) {
            labels = _pageLabels;
        }
        // So is the page mode: a file whose /PageMode says something else keeps it.
        std::optional<bool> showOutline;
        if (showOutlineOnOpenChanged()) {
            showOutline = _showOutlineOnOpen;
        }
        written = co_await PdfOutlineService::writeOutlines(
            source, items, _replaceExistingOutlines, _pdfPassword, std::move(labels), showOutline);
    } catch (...) {
        delete animator;
        throw;
    }
    delete animator;
    if (!self) {
        co_return false;
    }
    _updateSaveProgress(QStringLiteral("Writing file"), std::max(_saveProgress, 0.82));
    co_await _host.nextFrame();
    co_await writeInBackground(target, written);
    if (!self) {
        co_return false;
    }
    // "Saved" stays on the card while the new file is read back as the document.
    _updateSaveProgress(QStringLiteral("Saved"), 1.0);
    // The new file opens with the same password as the old one.
    const DocumentReader::Document read =
        co_await DocumentReader::read(std::nullopt, written, _pdfPassword);
    if (!self) {
        co_return false;
    }
    // A draft write still running would bring back the draft deleted next.
    if (_draftSaveTimer != nullptr) {
        _draftSaveTimer->stop();
    }
    co_await _draftWritesEnded();
    if (!self) {
        co_return false;
    }
    if (_documentPath) {
        const std::vector<DraftProblem> problems =
            co_await OutlineDraftStore::remove(*_documentPath);
        if (!self) {
            co_return false;
        }
        _reportDraftProblems(problems, _documentPath);
    }
    Opening opening = _opening(read.bytes, target, read.pageCount, read.pageLabels,
                               read.showOutlineOnOpen, read.outline.items(), std::nullopt);
    // The new file opens with the same password, and goes on being shown and saved with it.
    opening.password = _pdfPassword;
    _takeDocument(std::move(opening), false);
    repaint();
    const std::optional<QString> recordFailure =
        co_await _recordRecentDocument(target, read.pageCount);
    if (!self) {
        co_return false;
    }
    QString message = QStringLiteral("Saved ") + PathRules::baseName(target);
    if (!notSavedAsShown.isEmpty()) {
        message +=
            QStringLiteral(". ") + notSavedAsShown.join(QStringLiteral(". ")) + QStringLiteral(".");
    }
    _confirm(message, recordFailure);
    co_return true;
}

QCoro::Task<bool> OutlineEditorPage::exportOutlineAsText() {
    if (!_pdfBytes) {
        co_return false;
    }
    QPointer<OutlineEditorPage> self(this);
    QString suggested = suggestedFileName(_documentPath);
    suggested.replace(QStringLiteral("-outlined.pdf"), QStringLiteral("-outline.txt"));
    const std::optional<QString> chosen =
        co_await _host.chooseFileToSave(QStringLiteral("Export outline as text"), suggested,
                                        initialFolder(_documentPath), EditorHost::SavedKind::text);
    if (!self || !chosen) {
        co_return false;
    }
    // As the outline is now, with the printed page numbers the document has now.
    const QByteArray text = OutlineTextForm::write(_outline, &_pageLabels).toUtf8();
    try {
        WholeFile::writeAtomically(*chosen, text);
    } catch (const std::exception& e) {
        showError(QStringLiteral("Could not export the outline: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
    _showSnack(QStringLiteral("Exported ") + PathRules::baseName(*chosen));
    co_return true;
}

} // namespace quirewell
