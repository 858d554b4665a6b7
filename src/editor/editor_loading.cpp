// Opening documents: the open dialog and the load flow.
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"

#include "model/run_in_background.h"
#include "pdf/pdf_outline_service.h"
#include "store/path_rules.h"
#include "store/whole_file.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quirewell {

namespace {

// A document as read off the interface thread; the outline crosses as JSON, the items are made
// on the interface thread.
struct ReadDocument {
    QByteArray bytes;
    int pageCount = 0;
    Json outline;
};

QCoro::Task<ReadDocument> readDocument(std::optional<QString> path,
                                       std::optional<QByteArray> bytes) {
    return runInBackground([path = std::move(path), bytes = std::move(bytes)] {
        ReadDocument read;
        if (bytes) {
            read.bytes = *bytes;
        } else if (path) {
            read.bytes = WholeFile::read(*path);
        } else {
            throw std::invalid_argument("no file was given to load");
        }
        const LoadedPdf loaded = PdfOutlineService::load(read.bytes);
        read.pageCount = loaded.pageCount;
        read.outline = OutlineItem::listToJson(loaded.outline);
        return read;
    });
}

} // namespace

QCoro::Task<> OutlineEditorPage::_persistCurrentDraftIfNeeded() {
    co_return;
}

void OutlineEditorPage::_takeDocument(QByteArray bytes, const QString& path, int pageCount,
                                      OutlineList outline) {
    _pdfBytes = std::move(bytes);
    _documentPath = path;
    _pageCount = pageCount;
    _viewportPage = 1;
    _hasUnsavedChanges = false;
    _showDraftNotice = false;
    _showChanges = false;
    _expandedItems.clear();
    _selectedItem.reset();
    // The list objects stay; the edited outline shares no item with the baseline.
    _outline.clear();
    for (const auto& item : outline) {
        _outline.push_back(item->copy());
    }
    _baselineOutline = std::move(outline);
}

QCoro::Task<> OutlineEditorPage::_loadPdf() {
    QPointer<OutlineEditorPage> self(this);
    const std::optional<EditorHost::OpenedFile> file = co_await _host.chooseFileToOpen();
    if (!self || !file) {
        co_return;
    }
    co_await _loadPdfFromPathOrBytes(file->path, file->bytes, file->name);
}

QCoro::Task<> OutlineEditorPage::_loadPdfFromPathOrBytes(std::optional<QString> path,
                                                         std::optional<QByteArray> bytes,
                                                         std::optional<QString> displayName) {
    QPointer<OutlineEditorPage> self(this);
    co_await _persistCurrentDraftIfNeeded();
    if (!self) {
        co_return;
    }
    _isLoading = true;
    repaint();
    try {
        ReadDocument read = co_await readDocument(path, std::move(bytes));
        if (!self) {
            co_return;
        }
        const QString name = path ? *path : displayName.value_or(QString());
        // A recovery draft for the path, when drafts come to the editor, is applied here.
        _takeDocument(std::move(read.bytes), name, read.pageCount,
                      OutlineItem::listFromJson(read.outline));
        repaint();
        _showSnack(QStringLiteral("Loaded ") + PathRules::baseName(name));
    } catch (const std::exception& e) {
        if (self) {
            _showError(QStringLiteral("Could not load PDF: ") + QString::fromUtf8(e.what()));
        }
    }
    if (self) {
        _isLoading = false;
        repaint();
    }
}

} // namespace quirewell
