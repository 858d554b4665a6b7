// Recent documents: loaded at start, recorded on each load, restore and save, opened again.
#include "editor/outline_editor_page.h"

#include "editor/editor_host.h"

#include <QFileInfo>

namespace quirewell {

// Keeps _recentDocuments in step with the list in RecentDocumentsStore. Loading and recording
// bring back the whole list, which replaces the one held here, while removing an entry is followed
// by a fresh load. Store errors pass through _recentListFailure, which decides between a lasting
// notice and an error text for the caller to show.
QCoro::Task<> OutlineEditorPage::_loadRecentDocuments() {
    QPointer<OutlineEditorPage> self(this);
    std::optional<QString> failure;
    try {
        RecentList list = co_await RecentDocumentsStore::load();
        if (self) {
            _recentDocuments = std::move(list.documents);
            repaint();
            _saySetAside(list.setAside);
        }
    } catch (const std::exception& e) {
        failure = _recentListFailure(e);
    }
    if (self && failure) {
        showError(QStringLiteral("Could not load recent documents: ") + *failure);
    }
}

void OutlineEditorPage::_saySetAside(const std::optional<QString>& setAside) {
    if (setAside) {
        _storeNotice.add(StoreNotice::Kind::recentListUnreadable, *setAside);
        repaint();
    }
}

// Gives the text to show, or none when the error calls for no error message: a list of an unknown
// kind is announced once as a notice, and later errors of that kind stay silent.
std::optional<QString> OutlineEditorPage::_recentListFailure(const std::exception& e) {
    if (dynamic_cast<const UnknownListError*>(&e) != nullptr) {
        // Said once; the program works on without the list, which stays as it is.
        if (!_recentListForeign) {
            _recentListForeign = true;
            _storeNotice.add(
                StoreNotice::Kind::recentListOfAnotherVersion,
                tr("Recent documents are not recorded: %1").arg(QString::fromUtf8(e.what())));
            repaint();
        }
        return std::nullopt;
    }
    return QString::fromUtf8(e.what());
}

// Returns a failure as text and does not throw it, because the load or save it belongs to has
// already succeeded; the caller passes it to _confirm.
QCoro::Task<std::optional<QString>> OutlineEditorPage::_recordRecentDocument(QString path,
                                                                             int pageCount) {
    QPointer<OutlineEditorPage> self(this);
    std::optional<QString> failure;
    try {
        RecentList list = co_await RecentDocumentsStore::record(std::move(path), pageCount);
        if (self) {
            _recentDocuments = std::move(list.documents);
            repaint();
            _saySetAside(list.setAside);
        }
    } catch (const std::exception& e) {
        // _recentListFailure writes to members, so it may run only while the page exists.
        failure = self ? _recentListFailure(e) : std::nullopt;
    }
    if (failure) {
        co_return QStringLiteral("Could not update recent documents: ") + *failure;
    }
    co_return std::nullopt;
}

// Reports success first, then the warnings in order, and the error last, since a failure to record
// does not undo what was done.
void OutlineEditorPage::_confirm(const QString& message,
                                 const std::optional<QString>& recordFailure,
                                 const QStringList& warnings) {
    _showSnack(message);
    for (const QString& warning : warnings) {
        _host.showMessage(warning);
    }
    if (recordFailure) {
        showError(*recordFailure);
    }
}

QCoro::Task<> OutlineEditorPage::_openRecentDocument(RecentDocument document) {
    // False for a missing file and also for a folder of that name; both lead to the entry being
    // removed.
    if (QFileInfo(document.path).isFile()) {
        co_await loadPdfFromPathOrBytes(document.path);
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    std::optional<QString> failure;
    try {
        const std::optional<QString> setAside =
            co_await RecentDocumentsStore::remove(document.path);
        if (self) {
            _saySetAside(setAside);
        }
    } catch (const std::exception& e) {
        failure = self ? _recentListFailure(e) : std::nullopt;
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        // The entry stays, since the list could not be written: both are said.
        showError(QStringLiteral("Recent PDF no longer exists: ") + document.path +
                  QStringLiteral(" (could not update recent documents: ") + *failure +
                  QStringLiteral(")"));
        co_return;
    }
    // Reads the shortened list back before the error appears. This point is also reached when the
    // list is of an unknown kind and was left alone, so the user still learns that the file is
    // gone.
    co_await _loadRecentDocuments();
    if (self) {
        showError(QStringLiteral("Recent PDF no longer exists: ") + document.path);
    }
}

} // namespace quirewell
