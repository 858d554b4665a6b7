// Recent documents: loaded at start, recorded on each load, restore and save, opened again.
#include "editor/outline_editor_page.h"

#include "editor/editor_host.h"

#include <QFileInfo>

namespace quirewell {

QCoro::Task<> OutlineEditorPage::_loadRecentDocuments() {
    QPointer<OutlineEditorPage> self(this);
    try {
        std::vector<RecentDocument> documents = co_await RecentDocumentsStore::load();
        if (self) {
            _recentDocuments = std::move(documents);
            repaint();
        }
    } catch (const std::exception& e) {
        if (self) {
            showError(QStringLiteral("Could not load recent documents: ") +
                      QString::fromUtf8(e.what()));
        }
    }
}

QCoro::Task<std::optional<QString>> OutlineEditorPage::_recordRecentDocument(QString path,
                                                                             int pageCount) {
    QPointer<OutlineEditorPage> self(this);
    try {
        std::vector<RecentDocument> documents =
            co_await RecentDocumentsStore::record(std::move(path), pageCount);
        if (self) {
            _recentDocuments = std::move(documents);
            repaint();
        }
    } catch (const std::exception& e) {
        co_return QStringLiteral("Could not update recent documents: ") +
            QString::fromUtf8(e.what());
    }
    co_return std::nullopt;
}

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
    if (QFileInfo(document.path).isFile()) {
        co_await loadPdfFromPathOrBytes(document.path);
        co_return;
    }
    QPointer<OutlineEditorPage> self(this);
    co_await RecentDocumentsStore::remove(document.path);
    if (!self) {
        co_return;
    }
    co_await _loadRecentDocuments();
    if (self) {
        showError(QStringLiteral("Recent PDF no longer exists: ") + document.path);
    }
}

} // namespace quirewell
