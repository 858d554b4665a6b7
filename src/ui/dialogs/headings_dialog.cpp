/*
 * Finds likely headings on a background thread, then lets the user adjust the styles that make up
 * the outline. `ask` starts `readHeadings` and opens the dialog; the coroutine puts its result in
 * `_found`, from which both lists are drawn. A change to a style edits `_found`, then calls
 * `_showStyles` and `_showTree`; the latter rebuilds `_items`, which `_useNow` hands over as
 * `_result`. Worker and dialog share two atomics, `_cancelled` and `_pagesRead`, through shared
 * pointers, so either side may finish first. `_updating` marks the moments when code, not the
 * user, sets the controls.
 */
#include "ui/dialogs/headings_dialog.h"

#include "ui/dialogs/ask_modally.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/placement_choice.h"

#include "model/run_in_background.h"
#include "pdf/document_headings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace quirewell {

namespace {

// The values are column positions and follow the order of the header labels set in the
// constructor. Changing one order without the other puts values under the wrong heading.
enum StyleColumn { levelColumn, lookColumn, countColumn, sampleColumn };
enum TreeColumn { titleColumn, pageColumn };
// Holds a tree row's place as a QPointF: the page as x, the target's top as y. `_showTree` writes
// it and `_showItem` reads it.
constexpr int kPlaceRole = Qt::UserRole + 1;

// Runs off the window's thread: it owns what it reads, and the flags outlive the dialog.
HeadingOutline::Found findHeadings(const QByteArray& pdf, const std::string& password,
                                   const std::shared_ptr<std::atomic<bool>>& cancelled,
                                   const std::shared_ptr<std::atomic<int>>& pagesRead) {
    return DocumentHeadings::find(pdf, password, cancelled.get(), pagesRead.get());
}

} // namespace

// Builds both stages but starts nothing: the timer and the reading wait for `readHeadings`. The
// Use button stays disabled until `_showTree` has counted at least one item.
HeadingsDialog::HeadingsDialog(OutlineImportRequest request, QWidget* parent)
    : QDialog(parent), _request(std::move(request)),
      _cancelled(std::make_shared<std::atomic<bool>>(false)),
      _pagesRead(std::make_shared<std::atomic<int>>(0)) {
    setWindowTitle(tr("Outline from headings"));
    setAccessibleName(tr("Outline from headings"));
    setModal(true);
    // Narrow enough to leave the viewport beside it, where the chosen item shows.
    resize(620, 700);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 20);
    column->setSpacing(10);
    column->addWidget(dialogTitle(tr("Outline from headings")));

    _stages = new QStackedWidget;
    column->addWidget(_stages, 1);

    // While reading: what is read, and how far.
    auto* readingPage = new QWidget;
    auto* readingColumn = new QVBoxLayout(readingPage);
    readingColumn->setContentsMargins(0, 0, 0, 0);
    _status = new QLabel(tr("Reading the pages…"));
    _status->setWordWrap(true);
    _progress = new QProgressBar;
    // At least 1, because a QProgressBar with the range 0 to 0 shows a busy animation instead of a
    // value.
    _progress->setRange(0, std::max(1, _request.pageCount));
    _progress->setValue(0);
    _progress->setAccessibleName(tr("Pages read"));
    // The label above says how far in words; the bar's own text is hard to read on its fill.
    _progress->setTextVisible(false);
    readingColumn->addWidget(_status);
    readingColumn->addWidget(_progress);
    readingColumn->addStretch(1);
    _stages->addWidget(readingPage);

    // Once read: the styles and the tree they give.
    auto* splitter = new QSplitter(Qt::Vertical);
    auto* stylesPane = new QWidget;
    auto* stylesColumn = new QVBoxLayout(stylesPane);
    stylesColumn->setContentsMargins(0, 0, 0, 8);
    auto* stylesLabel = new QLabel(tr("Heading styles"));
    stylesColumn->addWidget(stylesLabel);
    _styles = new QTreeWidget;
    _styles->setAccessibleName(tr("Heading styles"));
    _styles->setRootIsDecorated(false);
    _styles->setUniformRowHeights(true);
    _styles->setHeaderLabels({tr("Level"), tr("Style"), tr("Headings"), tr("Sample")});
    _styles->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    _styles->header()->setStretchLastSection(true);
    stylesLabel->setBuddy(_styles);
    stylesColumn->addWidget(_styles, 1);

    auto* form = new QFormLayout;
    _styleOn = new QCheckBox(tr("&Use this style"));
    _level = new QSpinBox;
    _level->setRange(1, 9);
    _level->setAccessibleName(tr("Level"));
    auto* mergeRow = new QHBoxLayout;
    _mergeInto = new QComboBox;
    _mergeInto->setAccessibleName(tr("Merge into"));
    _merge = new QPushButton(tr("&Merge"));
    // An auto-default button becomes the dialog's default while it has focus, so Return would
    // merge instead of pressing Use.
    _merge->setAutoDefault(false);
    mergeRow->addWidget(_mergeInto, 1);
    mergeRow->addWidget(_merge);
    form->addRow(_styleOn);
    form->addRow(tr("&Level"), _level);
    auto* mergeLabel = new QLabel(tr("Merge &into"));
    mergeLabel->setBuddy(_mergeInto);
    form->addRow(mergeLabel, mergeRow);
    stylesColumn->addLayout(form);
    splitter->addWidget(stylesPane);

    auto* treePane = new QWidget;
    auto* treeColumn = new QVBoxLayout(treePane);
    treeColumn->setContentsMargins(0, 8, 0, 0);
    auto* treeLabel = new QLabel(tr("Suggested outline"));
    treeColumn->addWidget(treeLabel);
    _tree = new QTreeWidget;
    _tree->setAccessibleName(tr("Suggested outline"));
    _tree->setHeaderLabels({tr("Title"), tr("Page")});
    _tree->header()->setStretchLastSection(false);
    _tree->header()->setSectionResizeMode(titleColumn, QHeaderView::Stretch);
    _tree->header()->setSectionResizeMode(pageColumn, QHeaderView::ResizeToContents);
    // The tree emits `itemEntered` only with mouse tracking on; without it, pointing at a row
    // would not show its place.
    _tree->setMouseTracking(true);
    treeLabel->setBuddy(_tree);
    treeColumn->addWidget(_tree, 1);
    splitter->addWidget(treePane);
    splitter->setSizes({260, 340});
    _stages->addWidget(splitter);

    _placement = new PlacementChoice(_request, 24);
    column->addLayout(_placement);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = textButton(tr("Cancel"));
    _use = new QPushButton(tr("Use items"));
    _use->setObjectName(QStringLiteral("filledButton"));
    _use->setDefault(true);
    _use->setEnabled(false);
    buttons->addWidget(_cancel);
    buttons->addWidget(_use);
    column->addLayout(buttons);

    connect(_cancel, &QPushButton::clicked, this, &HeadingsDialog::reject);
    connect(_use, &QPushButton::clicked, this, [this] { _useNow(); });
    connect(_styles, &QTreeWidget::currentItemChanged, this, [this] { _showSelectedStyle(); });
    // `toggled` also fires when `_showSelectedStyle` loads a row into the controls. Without the
    // `_updating` test that would call `setStyleOn` and start a second redraw from inside the
    // first.
    connect(_styleOn, &QCheckBox::toggled, this, [this](bool on) {
        if (!_updating && _styles->currentItem() != nullptr) {
            setStyleOn(_styles->indexOfTopLevelItem(_styles->currentItem()), on);
        }
    });
    connect(_level, &QSpinBox::valueChanged, this, [this](int level) {
        if (!_updating && _styles->currentItem() != nullptr) {
            setStyleLevel(_styles->indexOfTopLevelItem(_styles->currentItem()), level);
        }
    });
    // The combo box leaves out some styles, so the index into `_found.styles` comes from the
    // entry's data and not from its position.
    connect(_merge, &QPushButton::clicked, this, [this] {
        if (_styles->currentItem() != nullptr && _mergeInto->currentIndex() >= 0) {
            mergeStyle(_styles->indexOfTopLevelItem(_styles->currentItem()),
                       _mergeInto->currentData().toInt());
        }
    });
    connect(_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { _showItem(item); });
    connect(_tree, &QTreeWidget::itemEntered, this,
            [this](QTreeWidgetItem* item) { _showItem(item); });

    // Polls the worker's counter ten times a second, so the worker needs to touch no widget.
    _progressTimer = new QTimer(this);
    _progressTimer->setInterval(100);
    connect(_progressTimer, &QTimer::timeout, this, [this] {
        _progress->setValue(_pagesRead->load());
        _status->setText(
            tr("Reading the pages… %1 of %2").arg(_pagesRead->load()).arg(_request.pageCount));
    });
    _cancel->setFocus();
}

HeadingsDialog::~HeadingsDialog() {
    // Reading that goes on stops at its next page.
    _cancelled->store(true);
}

// Clears `_reading` and emits `readingDone` after a failure, after finding no headings and after
// success. When the reading was cancelled it does neither, so `_reading` stays set and `_useNow`
// goes on refusing.
QCoro::Task<> HeadingsDialog::readHeadings() {
    QPointer<HeadingsDialog> self(this);
    _reading = true;
    _progressTimer->start();
    HeadingOutline::Found found;
    QString failure;
    try {
        // std::bind stores copies of its arguments, so the worker holds its own data and shared
        // pointers and needs nothing from a dialog that may be deleted meanwhile.
        found = co_await runInBackground(
            std::bind(&findHeadings, _request.pdf, _request.password, _cancelled, _pagesRead));
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // `self` is tested first: `_cancelled` is a member and must not be read once the dialog is
    // gone.
    if (!self || _cancelled->load()) {
        co_return;
    }
    _reading = false;
    _progressTimer->stop();
    if (!failure.isEmpty()) {
        _status->setText(tr("The pages could not be read: %1").arg(failure));
        emit readingDone();
        co_return;
    }
    _found = std::move(found);
    // The first stage stays in view with the reason in the label, and Use stays disabled because
    // `_showTree` has not run.
    if (_found.headings.empty()) {
        _progress->hide();
        _status->setText(_found.bodySize > 0
                             ? tr("No line stands out from the body text as a heading.")
                             : tr("The document has no text to read: its pages may be images."));
        emit readingDone();
        co_return;
    }
    _stages->setCurrentIndex(1);
    _showStyles();
    if (_styles->topLevelItemCount() > 0) {
        _styles->setCurrentItem(_styles->topLevelItem(0));
    }
    _showTree();
    _styles->setFocus();
    emit readingDone();
}

void HeadingsDialog::setStyleOn(int index, bool on) {
    if (index < 0 || index >= int(_found.styles.size())) {
        return;
    }
    _found.styles[std::size_t(index)].on = on;
    _showStyles();
    _showTree();
}

void HeadingsDialog::setStyleLevel(int index, int level) {
    if (index < 0 || index >= int(_found.styles.size())) {
        return;
    }
    _found.styles[std::size_t(index)].level = std::max(1, level);
    _showStyles();
    _showTree();
}

void HeadingsDialog::mergeStyle(int index, int into) {
    const int styles = int(_found.styles.size());
    if (index < 0 || into < 0 || index >= styles || into >= styles || index == into) {
        return;
    }
    HeadingOutline::merge(_found, index, into);
    _showStyles();
    // The merged row disappears, so a target below it moves up by one: 1 into 3 selects row 2,
    // while 3 into 1 selects row 1. This has to follow `_showStyles`, which brings the rows to the
    // new count.
    _styles->setCurrentItem(_styles->topLevelItem(into > index ? into - 1 : into));
    _showTree();
    // The merged style's row goes; the list keeps the keyboard.
    _styles->setFocus();
}

// Keeps one row for each style, in the order of `_found.styles`, so a row's index serves as the
// style's index throughout the dialog. The current row is kept by position, or moved to the last
// row when the list has become shorter.
void HeadingsDialog::_showStyles() {
    const int current = _styles->currentItem() != nullptr
                            ? _styles->indexOfTopLevelItem(_styles->currentItem())
                            : 0;
    _updating = true;
    // Rows are changed where they stand, so that the keyboard stays where it is.
    if (_styles->topLevelItemCount() != int(_found.styles.size())) {
        // The counts differ on the first fill and after a merge. Clearing also drops the current
        // item, which is why `current` is read beforehand.
        _styles->clear();
        for (std::size_t i = 0; i < _found.styles.size(); ++i) {
            new QTreeWidgetItem(_styles);
        }
    }
    for (std::size_t i = 0; i < _found.styles.size(); ++i) {
        const HeadingOutline::Style& style = _found.styles[i];
        QTreeWidgetItem* item = _styles->topLevelItem(int(i));
        item->setText(levelColumn, style.on ? QString::number(style.level) : tr("Off"));
        item->setText(lookColumn, style.describe());
        item->setText(countColumn, QString::number(style.count));
        item->setText(sampleColumn, style.sample.left(80));
        item->setToolTip(sampleColumn, style.sample);
        item->setToolTip(lookColumn, style.font);
        for (int c = 0; c < _styles->columnCount(); ++c) {
            item->setForeground(c, style.on ? palette().text() : palette().placeholderText());
        }
    }
    if (_styles->topLevelItemCount() > 0) {
        _styles->setCurrentItem(
            _styles->topLevelItem(std::clamp(current, 0, _styles->topLevelItemCount() - 1)));
    }
    _updating = false;
    // Called directly because the current row may be the same as before; then no
    // `currentItemChanged` comes, and the controls would keep the old level and state.
    _showSelectedStyle();
}

// Loads the current style into the controls under the list. The early return leaves `_updating` as
// it is, so `_showStyles` keeps its guard while it clears the rows.
void HeadingsDialog::_showSelectedStyle() {
    const int index = _styles->currentItem() != nullptr
                          ? _styles->indexOfTopLevelItem(_styles->currentItem())
                          : -1;
    const bool any = index >= 0 && index < int(_found.styles.size());
    if (!any) {
        return; // for a moment while the list is made anew
    }
    _updating = true;
    _styleOn->setEnabled(any);
    _level->setEnabled(any && _found.styles[std::size_t(index)].on);
    _mergeInto->clear();
    if (any) {
        const HeadingOutline::Style& style = _found.styles[std::size_t(index)];
        _styleOn->setChecked(style.on);
        _level->setValue(style.level);
        // Into a style in use, so that a merge never takes headings out by the way; the one
        // just above first.
        int nearest = -1;
        for (int other = 0; other < int(_found.styles.size()); ++other) {
            const HeadingOutline::Style& o = _found.styles[std::size_t(other)];
            if (other != index && o.on) {
                _mergeInto->addItem(tr("%1, as “%2”").arg(o.describe(), shortTitle(o.sample)),
                                    other);
                // Styles are visited in ascending order, so the last match above `index` is the
                // nearest. With 0 and 3 on, 1 off and 2 selected, the box lists 0 and 3 and offers
                // 0; with none above, the first entry is offered.
                if (other < index) {
                    nearest = _mergeInto->count() - 1;
                }
            }
        }
        _mergeInto->setCurrentIndex(nearest >= 0 ? nearest : 0);
    }
    _mergeInto->setEnabled(_mergeInto->count() > 0);
    _merge->setEnabled(_mergeInto->count() > 0);
    _updating = false;
}

// Rebuilds `_items` and draws it from scratch. It has to run after a change to `_found`, since
// `_useNow` hands over `_items` as this method left it.
void HeadingsDialog::_showTree() {
    _items = HeadingOutline::build(_found);
    _tree->clear();
    int count = 0;
    const std::function<void(const OutlineList&, QTreeWidgetItem*)> add =
        [&](const OutlineList& items, QTreeWidgetItem* parent) {
            for (const OutlineItemPtr& item : items) {
                auto* row =
                    parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(_tree);
                row->setText(titleColumn, item->title);
                row->setText(pageColumn, QString::number(item->page.value_or(1)));
                row->setData(titleColumn, kPlaceRole,
                             QPointF(item->page.value_or(1),
                                     item->target && item->target->top ? *item->target->top : 0));
                // Counts nested items too: two chapters with three sections each give "Use 8
                // items".
                ++count;
                add(item->children, row);
            }
        };
    add(_items, nullptr);
    _tree->expandAll();
    _use->setText(count == 1 ? tr("Use 1 item") : tr("Use %1 items").arg(count));
    _use->setEnabled(count > 0);
}

// The item is null when the tree loses its current row, as it does when `_showTree` clears it. The
// page and top go to the `showPlace` callback, if the request has one.
void HeadingsDialog::_showItem(QTreeWidgetItem* item) {
    if (item == nullptr || !_request.showPlace) {
        return;
    }
    const QPointF place = item->data(titleColumn, kPlaceRole).toPointF();
    _request.showPlace(int(place.x()), place.y());
}

// `_result` is set before `accept`, because closing the dialog lets `askModally` go on and read
// it.
void HeadingsDialog::_useNow() {
    if (_reading || _items.empty()) {
        return;
    }
    OutlineImport imported;
    imported.items = _items;
    imported.placement = _placement->chosen();
    _result = std::move(imported);
    accept();
}

// QDialog sends Escape and the closing of the window here too. The flag is raised before the base
// class closes the dialog, so `readHeadings` finds it set on resuming and leaves the widgets
// alone.
void HeadingsDialog::reject() {
    // Cancel while reading stops the reading at once: the pages in hand are the last read.
    _cancelled->store(true);
    _progressTimer->stop();
    QDialog::reject();
}

QCoro::Task<std::optional<OutlineImport>> HeadingsDialog::ask(QWidget* parent,
                                                              OutlineImportRequest request) {
    auto* dialog = new HeadingsDialog(std::move(request), parent);
    if (parent != nullptr) {
        // Over the outline, at the window's left, so that the viewport stays in sight.
        const QRect window = parent->window()->geometry();
        // A window 900 high gives a dialog 828 high; one of 500 gives 480, not 428.
        dialog->resize(dialog->width(), std::max(480, window.height() - 72));
        dialog->move(window.left() + 16, window.top() + 56);
    }
    // The returned task is dropped on purpose: a QCoro task starts when called and runs on without
    // its handle.
    dialog->readHeadings();
    return askModally(dialog, &HeadingsDialog::result);
}

} // namespace quirewell
