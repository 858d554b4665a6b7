// Opening documents: the open dialog and the load flow.
#include "editor/editor_host.h"
#include "editor/outline_editor_page.h"

#include "editor/document_reader.h"
#include "store/path_rules.h"

namespace quirewell {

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
    QPointer<OutlineEditorPage> self(this);
    co_await _persistCurrentDraftIfNeeded();
    if (!self) {
        co_return;
    }
    _isLoading = true;
    repaint();
    try {
        DocumentReader::Document read = co_await DocumentReader::read(path, std::move(bytes));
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
            showError(QStringLiteral("Could not load PDF: ") + QString::fromUtf8(e.what()));
        }
    }
    if (self) {
        _isLoading = false;
        repaint();
    }
}

} // namespace quirewell
