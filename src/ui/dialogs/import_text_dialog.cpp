/*
 * Turns the text of a table of contents into outline items, with a preview that follows the text.
 * A text file, the document's own contents pages and typing all fill the same text box and lead to
 * `updatePreview`, which parses it into `_read`, may search the PDF for the page offset, and
 * redraws the tree, line marks and problems. `_importNow` runs it once more and stores the items
 * as `_result` for `ask`. Two coroutines read the PDF in the background and check on resuming that
 * the dialog still exists. `_settingOffset` and `_offsetByHand` tell a found offset from one set
 * by the user.
 */
#include "ui/dialogs/import_text_dialog.h"

#include "ui/accessible_roles.h"
#include "ui/dialogs/ask_modally.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/placement_choice.h"

#include "model/run_in_background.h"
#include "pdf/contents_pages.h"

#include <QAccessible>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace quirewell {

namespace {

// Column positions, in the order of the preview's header labels.
enum Column { titleColumn, pageColumn, printedColumn, foundColumn };

// Text files larger than this are not contents.
constexpr qint64 kLargestTextFile = 16 * 1024 * 1024;
// How many problems the dialog lists; the lines show the rest.
constexpr int kProblemsListed = 4;

} // namespace

// The call to `updatePreview` near the end uses the tree, the labels, the offset row, the Import
// button and the timer, so it has to come after all of them. For the same reason `_useLabels` is
// checked before its signal is connected: its handler would run `updatePreview` before the offset
// box exists.
ImportTextDialog::ImportTextDialog(OutlineImportRequest request, QWidget* parent)
    : QDialog(parent), _request(std::move(request)) {
    setWindowTitle(tr("Import outline from text"));
    setAccessibleName(tr("Import outline from text"));
    setModal(true);
    resize(960, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 20);
    column->setSpacing(10);

    auto* title = dialogTitle(tr("Import outline from text"));
    column->addWidget(title);
    auto* about = new QLabel(tr("Paste a table of contents as it is printed, or an outline "
                                "exported as text: one item a line, its page at the end."));
    about->setWordWrap(true);
    column->addWidget(about);

    auto* sources = new QHBoxLayout;
    _openFile = textButton(tr("Open text file…"));
    _contentsPages = textButton(tr("Use contents pages…"));
    sources->addWidget(_openFile);
    sources->addWidget(_contentsPages);
    sources->addStretch(1);
    column->addLayout(sources);
    connect(_openFile, &QPushButton::clicked, this, [this] { _chooseTextFile(); });

    // The pages to take the contents from, shown on asking.
    _contentsRow = new QWidget;
    auto* contents = new QHBoxLayout(_contentsRow);
    contents->setContentsMargins(0, 0, 0, 0);
    const int pages = std::max(1, _request.pageCount);
    _contentsFrom = new QSpinBox;
    _contentsFrom->setRange(1, pages);
    // The fields start at pages 2 to 3, cut to the document's length: with a single page both show
    // 1.
    _contentsFrom->setValue(std::min(2, pages));
    _contentsFrom->setAccessibleName(tr("Contents from PDF page"));
    _contentsTo = new QSpinBox;
    _contentsTo->setRange(1, pages);
    _contentsTo->setValue(std::min(3, pages));
    _contentsTo->setAccessibleName(tr("Contents to PDF page"));
    _useContents = textButton(tr("Use these pages"));
    contents->addWidget(new QLabel(tr("Contents on PDF pages")));
    contents->addWidget(_contentsFrom);
    contents->addWidget(new QLabel(tr("to")));
    contents->addWidget(_contentsTo);
    contents->addWidget(_useContents);
    _contentsStatus = new QLabel;
    _contentsStatus->setTextFormat(Qt::PlainText);
    _contentsStatus->setProperty(kStatusAlert, true);
    contents->addWidget(_contentsStatus, 1);
    _contentsRow->hide();
    column->addWidget(_contentsRow);
    connect(_contentsPages, &QPushButton::clicked, this, [this] {
        // The status first, so that the row appears with it and it is heard once.
        if (!_lookedForContents) {
            findContentsPages();
        } else {
            _sayContentsStatus(_contentsProposal);
        }
        _contentsRow->show();
        // Return in the page fields uses them.
        _useContents->setDefault(true);
        _contentsFrom->setFocus();
        _contentsFrom->selectAll();
    });
    // The last page is never before the first.
    connect(_contentsFrom, &QSpinBox::valueChanged, this,
            [this](int from) { _contentsTo->setMinimum(from); });
    connect(_useContents, &QPushButton::clicked, this,
            [this] { useContentsPages(_contentsFrom->value(), _contentsTo->value()); });

    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    _text = new QPlainTextEdit;
    _text->setAccessibleName(tr("Contents text"));
    _text->setPlaceholderText(tr("1 Introduction ........ 1\n1.1 Getting started ........ 3"));
    _text->setLineWrapMode(QPlainTextEdit::NoWrap);
    _text->setTabChangesFocus(false);
    _tree = new QTreeWidget;
    _tree->setAccessibleName(tr("Outline preview"));
    _tree->setHeaderLabels({tr("Title"), tr("Page"), tr("Printed"), tr("Found")});
    _tree->setUniformRowHeights(true);
    _tree->setRootIsDecorated(true);
    _tree->header()->setStretchLastSection(false);
    _tree->header()->setSectionResizeMode(titleColumn, QHeaderView::Stretch);
    // Widths from the widest value each column holds, not measured over thousands of rows.
    const QFontMetrics metrics(_tree->font());
    const std::pair<int, QString> widest[] = {{pageColumn, tr("Page") + QStringLiteral("00")},
                                              {printedColumn, QStringLiteral("xxviii0")},
                                              {foundColumn, tr("✓ page 00000")}};
    for (const auto& [c, text] : widest) {
        _tree->header()->setSectionResizeMode(c, QHeaderView::Interactive);
        _tree->header()->resizeSection(c, metrics.horizontalAdvance(text) + 24);
    }
    split->addWidget(_text);
    split->addWidget(_tree);
    split->setSizes({480, 420});
    column->addWidget(split, 1);

    _problems = new QLabel;
    _problems->setWordWrap(true);
    _problems->setTextFormat(Qt::PlainText);
    column->addWidget(_problems);

    // Printed page numbers through the document's labels, else through an offset.
    _useLabels = new QCheckBox(tr("Read printed page numbers through the document's page "
                                  "numbers (Files ▸ Page numbers…)"));
    _useLabels->setChecked(true);
    column->addWidget(_useLabels);
    connect(_useLabels, &QCheckBox::toggled, this, [this] { updatePreview(); });
    _offsetRow = new QWidget;
    auto* offset = new QHBoxLayout(_offsetRow);
    offset->setContentsMargins(0, 0, 0, 0);
    _offsetBox = new QSpinBox;
    _offsetBox->setRange(-99999, 99999);
    // Set before the signal is connected, so that the starting value does not count as set by
    // hand. A 1 here is an offset of 0.
    _offsetBox->setValue(1);
    _offsetBox->setAccessibleName(tr("Printed page 1 is PDF page"));
    _offsetStatus = new QLabel;
    offset->addWidget(new QLabel(tr("Printed page 1 is PDF page")));
    offset->addWidget(_offsetBox);
    offset->addSpacing(8);
    offset->addWidget(_offsetStatus, 1);
    column->addWidget(_offsetRow);
    // Runs for the user's changes and for `setOffset` alike; `updatePreview` raises
    // `_settingOffset` around its own call. Once `_offsetByHand` is set, `updatePreview` no longer
    // searches for an offset.
    connect(_offsetBox, &QSpinBox::valueChanged, this, [this] {
        if (!_settingOffset) {
            _offsetByHand = true;
            _offsetStatus->setText(tr("Set by hand."));
            updatePreview();
        }
    });

    _placement = new PlacementChoice(_request, 40);
    column->addLayout(_placement);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = textButton(tr("Cancel"));
    _import = new QPushButton(tr("Import"));
    _import->setObjectName(QStringLiteral("filledButton"));
    _import->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_import, &QPushButton::clicked, this, [this] { _importNow(); });
    // Return belongs to the text; Ctrl+Return imports from anywhere in the dialog.
    _import->setToolTip(tr("Ctrl+Return"));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        // A shortcut works even while the Import button is disabled, so `_importNow` has to check
        // the button itself.
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this] { _importNow(); });
    }
    buttons->addWidget(cancel);
    buttons->addWidget(_import);
    column->addLayout(buttons);

    // Typing reads the text again after a pause, so that a long text stays quick to type in.
    _typingPause = new QTimer(this);
    _typingPause->setSingleShot(true);
    _typingPause->setInterval(250);
    connect(_typingPause, &QTimer::timeout, this, [this] { updatePreview(); });
    // Starting a running timer restarts it, so the preview waits for 250 ms without a change
    // rather than running for each key.
    connect(_text, &QPlainTextEdit::textChanged, _typingPause, qOverload<>(&QTimer::start));

    updatePreview();
    _text->setFocus();
}

// Defined where QBuffer and QPdfDocument are complete types, which the unique pointers to them
// need in order to delete them.
ImportTextDialog::~ImportTextDialog() = default;

// Reads the new text at once: the change starts the typing timer, and `updatePreview` stops it
// again. Lines noted as left out belonged to the former text, so they are forgotten first.
void ImportTextDialog::setText(const QString& text) {
    _leftOut.clear();
    _leftOutCount = 0;
    _text->setPlainText(text);
    updatePreview();
}

QString ImportTextDialog::text() const {
    return _text->toPlainText();
}

// Returns false, with the text box unchanged, when the file is too large or cannot be opened. The
// size is tested first, so that a huge file is not read into memory.
bool ImportTextDialog::openTextFile(const QString& path) {
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (file.size() > kLargestTextFile) {
        _problems->setText(tr("%1 is too large to be a table of contents.").arg(name));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        _problems->setText(tr("Could not read %1: %2").arg(name, file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // UTF-8 as the export writes it; anything else is most likely Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A Latin-1 "é" is the single byte 0xE9, which is not valid UTF-8 before a plain letter, so
    // the decoder reports an error. Latin-1 gives a character for every byte, so the second
    // attempt cannot fail.
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
    }
    // An empty range, 0 to -1, says that the text comes from no pages of this document. It is set
    // before `setText`, whose `updatePreview` may pass the range on to the offset search.
    _contentsPagesFrom = 0;
    _contentsPagesTo = -1;
    setText(text);
    return true;
}

void ImportTextDialog::_sayContentsStatus(const QString& text) {
    _contentsStatus->setText(text);
    // Said as it changes: a screen reader's user is in the page fields meanwhile, and an alert
    // is spoken as it appears.
    if (!text.isEmpty() && _contentsStatus->isVisible()) {
        _contentsStatus->hide();
        _contentsStatus->show();
        QAccessibleEvent event(_contentsStatus, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
}

// Replaces the text with that of the given pages. `contentsPagesRead` follows success and failure,
// but not a call ignored because another is running, nor a dialog deleted meanwhile. On failure
// the text and the remembered page range stay as they were.
QCoro::Task<> ImportTextDialog::useContentsPages(int from, int to) {
    if (_readingContents) {
        co_return;
    }
    QPointer<ImportTextDialog> self(this);
    const QString pages =
        from == to ? tr("PDF page %1").arg(from) : tr("PDF pages %1-%2").arg(from).arg(to);
    // The last field's minimum starts at 1 and follows the first field only when that one changes,
    // so 2 to 1 can still arrive here.
    if (to < from) {
        _sayContentsStatus(tr("The last page comes before the first."));
        emit contentsPagesRead();
        co_return;
    }
    // The button stays where it is, so that focus does too; a second press waits for this one.
    _readingContents = true;
    _sayContentsStatus(tr("Reading %1…").arg(pages));
    ContentsLayout::Read read;
    QString failure;
    try {
        // The bound call holds copies of the bytes, the password and the page numbers, so it does
        // not depend on the dialog while it runs.
        read = co_await runInBackground(
            std::bind(&ContentsPages::read, _request.pdf, _request.password, from, to));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The dialog may have been closed and deleted during the wait, so no member may be touched
    // before this test.
    if (!self) {
        co_return;
    }
    _readingContents = false;
    // Pages with no line that ends in a page number are no contents: the text stays as it was.
    const bool paged = read.pagedEntries > 0;
    if (!failure.isEmpty() || !paged) {
        _sayContentsStatus(!failure.isEmpty() ? tr("Could not read the pages: %1").arg(failure)
                           : read.text.trimmed().isEmpty()
                               ? tr("%1: no text to read.").arg(pages)
                               : tr("No line of %1 ends in a page number: no "
                                    "contents there.")
                                     .arg(pages));
        emit contentsPagesRead();
        co_return;
    }
    _contentsStatus->clear();
    _contentsPagesFrom = from;
    _contentsPagesTo = to;
    _contentsRow->hide();
    _useContents->setDefault(false);
    // In place of the text, as one step that Undo takes back.
    QTextCursor all(_text->document());
    // `setText` would not do here: QPlainTextEdit's `setPlainText` clears the undo history.
    all.select(QTextCursor::Document);
    all.insertText(read.text);
    // `updatePreview` drops the note on left-out lines once the text differs from this copy, so
    // the copy has to be in place before the call below.
    _contentsText = read.text;
    _leftOut = read.leftOut;
    _leftOutCount = read.leftOutCount;
    updatePreview();
    _text->setFocus();
    emit contentsPagesRead();
}

// Proposes a page range in the two fields without reading its text into the box; that waits for
// "Use these pages". The flag goes up before the wait, so that pressing the button again does not
// start a second search.
QCoro::Task<> ImportTextDialog::findContentsPages() {
    QPointer<ImportTextDialog> self(this);
    _lookedForContents = true;
    _sayContentsStatus(tr("Looking for the contents pages…"));
    std::optional<std::pair<int, int>> found;
    try {
        found = co_await runInBackground(
            std::bind(&ContentsPages::find, _request.pdf, _request.password, _request.pageCount));
    } catch (const std::exception&) {
        // A failed search counts as nothing found, since the user can still give the pages.
        found.reset();
    }
    if (!self) {
        co_return;
    }
    if (found) {
        // The first page goes first, because changing it moves the last field's minimum. If the
        // fields stood at 10 to 12 and 5 to 8 was found, setting the last page first would stop it
        // at 10.
        _contentsFrom->setValue(found->first);
        _contentsTo->setValue(found->second);
        _sayContentsStatus(
            found->first == found->second
                ? tr("PDF page %1 reads as contents.").arg(found->first)
                : tr("PDF pages %1-%2 read as contents.").arg(found->first).arg(found->second));
    } else {
        _sayContentsStatus(tr("No page near the front reads as contents: give the pages."));
    }
    // Kept apart from the label, which `useContentsPages` overwrites, so that the contents button
    // can show the proposal again later.
    _contentsProposal = _contentsStatus->text();
    emit contentsPagesFound();
}

// The box shows the PDF page of printed page 1, which is the offset plus one: offset 12 shows as
// 13. A changed value counts as set by hand unless `_settingOffset` is up.
void ImportTextDialog::setOffset(int offset) {
    _offsetBox->setValue(offset + 1);
}

int ImportTextDialog::offset() const {
    return _offsetBox->value() - 1;
}

// Loads the PDF on first use and tries just once: after a failed load `_pdf` is empty, and later
// calls return null without another attempt. The pointer stays owned by the dialog.
QPdfDocument* ImportTextDialog::_document() {
    if (!_pdfTried) {
        _pdfTried = true;
        // A member and not a local, because the document reads from this device after loading and
        // does not own it.
        _buffer = std::make_unique<QBuffer>();
        _buffer->setData(_request.pdf);
        _buffer->open(QIODevice::ReadOnly);
        _pdf = std::make_unique<QPdfDocument>();
        _pdf->setPassword(QString::fromStdString(_request.password));
        // From memory the document loads inside load().
        _pdf->load(_buffer.get());
        if (_pdf->status() != QPdfDocument::Status::Ready) {
            _pdf.reset();
        }
    }
    return _pdf.get();
}

// Takes a page counted from 1, while QPdfDocument counts from 0. Texts are cached, as the parser
// and the offset search may ask for the same page again whenever the preview is updated. An
// unreadable document or a page out of range gives an empty string.
QString ImportTextDialog::_pageText(int page) {
    if (const auto known = _pageTexts.constFind(page); known != _pageTexts.constEnd()) {
        return *known;
    }
    QPdfDocument* document = _document();
    if (document == nullptr || page < 1 || page > document->pageCount()) {
        return {};
    }
    QString text = document->getAllText(page - 1).text();
    // The pair is replaced first; the other way round, one line end "\r\n" would become two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    _pageTexts.insert(page, text);
    return text;
}

// Everything shown below the text is made anew from one reading of it. The parse comes first, then
// the offset search if it is needed, with a second parse when the offset changes; the tree, marks
// and problems follow, as they all use the final `_read`. Stopping the timer spares a second run
// for a change already covered.
void ImportTextDialog::updatePreview() {
    _typingPause->stop();
    const QString text = _text->toPlainText();
    // What the contents pages left out is said only while their text is the one shown.
    if (_leftOutCount > 0 && text != _contentsText) {
        _leftOut.clear();
        _leftOutCount = 0;
    }
    // A contents whose numbers the document does not print goes through an offset instead.
    const bool labelled = !_request.labels.empty() && _useLabels->isChecked();
    ContentsParser::Options options;
    options.labels = labelled ? &_request.labels : nullptr;
    options.offset = offset();
    options.pageCount = _request.pageCount;
    // Lets the reader check a title against the text of a page. It uses the dialog's page cache,
    // so the options must not outlive the dialog.
    options.titleOn = [this](const QString& title, int page) {
        return ContentsImport::standsIn(title, _pageText(page));
    };
    _read = ContentsImport::read(text, options);
    const bool printed = !_read.textForm && !_read.entries.empty();
    // A new text, not yet looked at: the offset is looked for in the document's text.
    if (printed && !labelled && !_offsetByHand && _searchedText != text) {
        // Remembered so that the slow search runs once for a text; another update of the same text
        // uses the result in `_found`.
        _searchedText = text;
        _findOffset();
        if (_found.offset && *_found.offset != offset()) {
            // The guard keeps the box's handler from marking the offset as set by hand and from
            // calling this method again inside itself. The entries were parsed with the old
            // offset, so they are then read once more with the new one.
            _settingOffset = true;
            setOffset(*_found.offset);
            _settingOffset = false;
            options.offset = offset();
            _read = ContentsImport::read(text, options);
        }
    }
    _useLabels->setVisible(printed && !_request.labels.empty());
    // Only a search of the document's text finds items on their pages.
    _tree->setColumnHidden(foundColumn, !printed || labelled);
    _offsetRow->setVisible(printed && !labelled);
    const int items = _showTree();
    _markLines();
    _showProblems();
    _import->setEnabled(items > 0);
    _import->setText(items == 0   ? tr("Import")
                     : items == 1 ? tr("Import 1 item")
                                  : tr("Import %1 items").arg(items));
    _import->setDefault(items > 0);
}

// Searches the pages' text for the offset and says how it went. It needs `_read.entries` from a
// finished parse, and leaves applying the offset to `updatePreview`.
void ImportTextDialog::_findOffset() {
    _found = ContentsImport::findOffset(
        _read.entries, _request.pageCount, [this](int page) { return _pageText(page); },
        _contentsPagesFrom, _contentsPagesTo);
    // Tested before the result: with no readable document every page text is empty, and "not
    // found" would hide the real cause.
    if (_document() == nullptr) {
        _offsetStatus->setText(tr("The document's text cannot be read: set the page by hand."));
    } else if (_found.offset) {
        _offsetStatus->setText(
            tr("Found in the document: %1 of %2 titles looked for stand on their pages (✓).")
                .arg(_found.agreed.size())
                .arg(_found.asked));
    } else {
        _offsetStatus->setText(
            tr("Not found in the document's text: set the page where printed page 1 stands."));
    }
}

// Draws `_read.items` and returns how many there are at all levels. Items and `_read.entries` are
// matched by position alone, so the walk has to keep the order of the entries.
int ImportTextDialog::_showTree() {
    _tree->setUpdatesEnabled(false);
    _tree->clear();
    std::vector<QString> found(_read.entries.size());
    for (const auto& [entry, page] : _found.agreed) {
        // `_found` can stem from an earlier, longer text, since the search is skipped while labels
        // are in use; the bound drops entries that no longer exist. Ticks for a found offset say
        // nothing once the user has set another.
        if (entry < found.size() && !_offsetByHand) {
            found[entry] = tr("✓ page %1").arg(page);
        }
    }
    std::size_t at = 0; // the entry of the next item, in the order of a walk down the tree
    // The number the document prints on the page, where pages were read through it; else what
    // the contents print.
    const bool labelled = !_request.labels.empty() && (_read.textForm || _useLabels->isChecked());
    const std::function<void(const OutlineList&, QTreeWidgetItem*)> add =
        [&](const OutlineList& items, QTreeWidgetItem* parent) {
            for (const OutlineItemPtr& item : items) {
                auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(_tree);
                row->setText(titleColumn, item->title);
                row->setText(pageColumn, item->page ? QString::number(*item->page) : tr("none"));
                QString printed;
                if (labelled && item->page) {
                    // A page for which the labels give no number gets an empty cell.
                    printed = _request.labels.labelOf(*item->page).value_or(QString());
                } else if (at < _read.entries.size()) {
                    printed = _read.entries[at].printed;
                }
                row->setText(printedColumn, printed);
                if (at < found.size()) {
                    row->setText(foundColumn, found[at]);
                }
                if (at < _read.entries.size() && !_read.entries[at].couldBe.empty()) {
                    QStringList pages;
                    for (const int page : _read.entries[at].couldBe) {
                        pages << QString::number(page);
                    }
                    const QString could = tr("could be page %1").arg(pages.join(tr(" or ")));
                    // Replaces the single page set above: candidates 12 and 14 show as "12/14?",
                    // and the tooltip says "could be page 12 or 14".
                    row->setText(pageColumn, pages.join(QStringLiteral("/")) + u'?');
                    row->setToolTip(pageColumn, could);
                    row->setData(pageColumn, Qt::AccessibleDescriptionRole, could);
                    row->setBackground(pageColumn, QColor(0xFF, 0xE0, 0xA6));
                }
                // Counted before going down, so a parent comes before its children: A, its A1 and
                // A2, then B take entries 0, 1, 2 and 3.
                ++at;
                add(item->children, row);
            }
        };
    add(_read.items, nullptr);
    _tree->expandAll();
    _tree->setUpdatesEnabled(true);
    return int(at);
}

void ImportTextDialog::_markLines() {
    // Lines that gave no item in grey, lines read only in part in amber.
    QList<QTextEdit::ExtraSelection> marks;
    const auto mark = [&](int line, const QColor& color) {
        const QTextBlock block = _text->document()->findBlockByNumber(line - 1);
        if (!block.isValid()) {
            return;
        }
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(block);
        selection.format.setBackground(color);
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks.append(selection);
    };
    for (const int line : _read.skipped) {
        mark(line, QColor(0xE4, 0xE4, 0xE0));
    }
    for (const int line : _read.problemLines) {
        mark(line, QColor(0xFF, 0xE0, 0xA6));
    }
    // Replaces the marks of the last update, so old ones need no clearing. Extra selections are
    // not part of the document: they add no undo step and do not restart the typing timer.
    _text->setExtraSelections(marks);
}

void ImportTextDialog::_showProblems() {
    QStringList said;
    for (int i = 0; i < std::min<int>(kProblemsListed, int(_read.problems.size())); ++i) {
        said << _read.problems[i];
    }
    // With six problems, four are listed and the line reads "and 2 more".
    if (_read.problems.size() > kProblemsListed) {
        said << tr("and %1 more, marked in the text").arg(_read.problems.size() - kProblemsListed);
    }
    if (_leftOutCount > 0) {
        said << (_leftOutCount == 1
                     ? tr("1 line of the contents pages left out as a running head: “%1”")
                           .arg(_leftOut.value(0))
                     : tr("%1 lines of the contents pages left out as running heads, such as "
                          "“%2”")
                           .arg(_leftOutCount)
                           .arg(_leftOut.value(0)));
    }
    if (!_read.skipped.empty()) {
        said << (_read.skipped.size() == 1
                     ? tr("1 line left out as a page header (grey)")
                     : tr("%1 lines left out as page headers (grey)").arg(_read.skipped.size()));
    }
    _problems->setText(said.join(u'\n'));
    _problems->setVisible(!said.isEmpty());
}

// Opens the chooser without blocking, so this returns before a file is chosen. The chooser deletes
// itself on closing, and `openTextFile` runs when a file has been selected.
void ImportTextDialog::_chooseTextFile() {
    auto* chooser = new QFileDialog(this, tr("Open text file"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFile);
    chooser->setNameFilters({tr("Text files (*.txt *.text *.md)"), tr("All files (*)")});
    connect(chooser, &QFileDialog::fileSelected, this,
            [this](const QString& path) { openTextFile(path); });
    chooser->open();
}

// Updates the preview first, since the last keys may still be waiting for the typing pause and the
// items would not match the text. That also brings the Import button up to date, which the next
// test relies on.
void ImportTextDialog::_importNow() {
    updatePreview();
    if (!_import->isEnabled()) {
        return;
    }
    OutlineImport imported;
    // As read: an item the save would not keep is said by the save, as for any other item.
    imported.items = _read.items;
    imported.placement = _placement->chosen();
    if (imported.items.empty()) {
        return;
    }
    _result = std::move(imported);
    accept();
}

// `askModally` opens the dialog, reads `result` after it closes and then deletes it.
QCoro::Task<std::optional<OutlineImport>> ImportTextDialog::ask(QWidget* parent,
                                                                OutlineImportRequest request) {
    return askModally(new ImportTextDialog(std::move(request), parent), &ImportTextDialog::result);
}

} // namespace quirewell
