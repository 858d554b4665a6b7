#pragma once

#include "editor/outline_import_request.h"
#include "model/contents_import.h"
#include "ui/dialogs/placement_choice.h"

#include <QDialog>
#include <QHash>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QBuffer;
class QCheckBox;
class QLabel;
class QPdfDocument;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QWidget;

namespace quirewell {

// Reads text into an outline: a table of contents as printed (pasted, read from a text file, or
// taken from the document's contents pages) or an outline exported as text. Beside the text, the
// tree it gives, each item with its page; the lines that gave no item, or gave one only in part,
// are marked in the text. A printed page number goes through the document's labels when it has
// them (unless the user says otherwise), else through an offset, which the dialog looks for in
// the document's text.
class ImportTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportTextDialog(OutlineImportRequest request, QWidget* parent = nullptr);
    ~ImportTextDialog() override;

    // What Import gave; none for Cancel or Escape.
    const std::optional<OutlineImport>& result() const { return _result; }

    void setText(const QString& text);
    QString text() const;
    // Reads the text from a file; false, with the reason shown, when it cannot.
    bool openTextFile(const QString& path);
    // Fills the text with the contents read from PDF pages `from` to `to` (1-based) as they are
    // laid out, read off the window's thread; contentsPagesRead() follows.
    QCoro::Task<> useContentsPages(int from, int to);
    // Proposes the pages that read as a table of contents, looked for off the window's thread;
    // contentsPagesFound() follows.
    QCoro::Task<> findContentsPages();
    // Reads the text now rather than after the pause that typing gets.
    void updatePreview();
    // PDF page = printed page + offset; set by hand, it is no longer looked for.
    void setOffset(int offset);
    int offset() const;

    const ContentsImport::Read& preview() const { return _read; }
    const ContentsImport::Offset& foundOffset() const { return _found; }
    QPlainTextEdit* textArea() const { return _text; }
    QTreeWidget* previewTree() const { return _tree; }
    QSpinBox* offsetBox() const { return _offsetBox; }
    QCheckBox* useLabelsBox() const { return _useLabels; }
    QLabel* offsetStatus() const { return _offsetStatus; }
    QLabel* problemsLabel() const { return _problems; }
    QPushButton* openFileButton() const { return _openFile; }
    QPushButton* contentsPagesButton() const { return _contentsPages; }
    QSpinBox* contentsFrom() const { return _contentsFrom; }
    QSpinBox* contentsTo() const { return _contentsTo; }
    QPushButton* useContentsButton() const { return _useContents; }
    QLabel* contentsStatus() const { return _contentsStatus; }
    QRadioButton* replaceButton() const { return _placement->replaceButton(); }
    QRadioButton* afterButton() const { return _placement->afterButton(); }
    QRadioButton* underButton() const { return _placement->underButton(); }
    QPushButton* importButton() const { return _import; }

    static QCoro::Task<std::optional<OutlineImport>> ask(QWidget* parent,
                                                         OutlineImportRequest request);

signals:
    void contentsPagesRead();
    void contentsPagesFound();

private:
    // The document, read on first use; none when it cannot be read.
    QPdfDocument* _document();
    QString _pageText(int page);
    void _findOffset();
    void _sayContentsStatus(const QString& text);
    // The items shown.
    int _showTree();
    void _markLines();
    void _showProblems();
    void _chooseTextFile();
    void _importNow();

    OutlineImportRequest _request;
    ContentsImport::Read _read;
    ContentsImport::Offset _found;
    bool _offsetByHand = false;
    bool _settingOffset = false;
    // The text the offset was last looked for in, and the contents pages it came from.
    std::optional<QString> _searchedText;
    int _contentsPagesFrom = 0;
    int _contentsPagesTo = -1;
    // What reading the contents pages left out, said under the text.
    QString _contentsText;
    QString _contentsProposal;
    QStringList _leftOut;
    int _leftOutCount = 0;
    bool _lookedForContents = false;
    bool _readingContents = false;
    std::unique_ptr<QBuffer> _buffer;
    std::unique_ptr<QPdfDocument> _pdf;
    bool _pdfTried = false;
    // Each page's text is read once: Qt PDF leaves a little behind for each page without text.
    QHash<int, QString> _pageTexts;

    QPlainTextEdit* _text;
    QTreeWidget* _tree;
    QLabel* _problems;
    QWidget* _offsetRow;
    QSpinBox* _offsetBox;
    QLabel* _offsetStatus;
    QCheckBox* _useLabels;
    QPushButton* _openFile;
    QPushButton* _contentsPages;
    QWidget* _contentsRow;
    QSpinBox* _contentsFrom;
    QSpinBox* _contentsTo;
    QPushButton* _useContents;
    QLabel* _contentsStatus;
    PlacementChoice* _placement;
    QPushButton* _import;
    QTimer* _typingPause;
    std::optional<OutlineImport> _result;
};

} // namespace quirewell
