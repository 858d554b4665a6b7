/*
 * Edits how a document's pages are numbered, as a table with one range per row. The widgets in the
 * table's cells are the only store of the ranges being edited: labels() reads them back each time,
 * and the preview, the buttons and the final result all come from that. Changes to the rows,
 * whether by typing, by the add and remove buttons or by the one-step fill, end in
 * _updatePreview(). Set keeps a copy of the labels before it accepts, and ask() passes the dialog
 * to askModally() along with the getter for that result.
 */
#include "ui/dialogs/page_labels_dialog.h"

#include "ui/dialogs/ask_modally.h"
#include "ui/dialogs/dialog_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <limits>
#include <set>

namespace quirewell {

namespace {

using Style = PageLabelRange::Style;

// The order must match the header labels set in the constructor; _appendRange() and labels() both
// find the cell widgets by these numbers.
enum Column { firstPageColumn, styleColumn, prefixColumn, firstNumberColumn };

// In the order the style box offers them.
constexpr std::array<Style, 6> kStyles = {Style::decimal,      Style::lowerRoman,
                                          Style::upperRoman,   Style::lowerLetters,
                                          Style::upperLetters, Style::none};

// A free function has no tr() of its own, so it borrows the dialog's, which keeps these texts in
// the dialog's translation context.
QString styleText(Style style) {
    switch (style) {
    case Style::decimal:
        return PageLabelsDialog::tr("1, 2, 3");
    case Style::lowerRoman:
        return PageLabelsDialog::tr("i, ii, iii");
    case Style::upperRoman:
        return PageLabelsDialog::tr("I, II, III");
    case Style::lowerLetters:
        return PageLabelsDialog::tr("a, b, c");
    case Style::upperLetters:
        return PageLabelsDialog::tr("A, B, C");
    case Style::none:
        return PageLabelsDialog::tr("Prefix only");
    }
    return {};
}

// The upper bound is raised to at least 1 so that the range is never upside down. QSpinBox pulls a
// value set outside the range back to the nearest end, which callers rely on for numbers that are
// too large.
QSpinBox* numberBox(int most, const QString& name) {
    auto* box = new QSpinBox;
    box->setRange(1, std::max(1, most));
    box->setAccessibleName(name);
    return box;
}

} // namespace

// The page count is held at 1 or more, so page 1 can be chosen even when the caller passes 0. The
// ranges are shown only after all the widgets exist, because showing them refreshes the preview
// label and the add and remove buttons.
PageLabelsDialog::PageLabelsDialog(PageLabels current, int pageCount, QWidget* parent)
    : QDialog(parent), _pageCount(std::max(1, pageCount)) {
    setWindowTitle(tr("Page numbers"));
    setAccessibleName(tr("Page numbers"));
    setModal(true);
    setMinimumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 20);
    column->setSpacing(12);

    auto* title = dialogTitle(tr("Page numbers"));
    column->addWidget(title);
    auto* about = new QLabel(tr("How the pages are numbered in print. Viewers show these numbers, "
                                "and page fields accept them."));
    about->setWordWrap(true);
    column->addWidget(about);

    // The one-step case: front matter in roman numerals, the body numbered from a page on.
    auto* step = new QHBoxLayout;
    step->setSpacing(8);
    _bodyPage = numberBox(_pageCount, tr("PDF page"));
    _bodyNumber = numberBox(99999, tr("Printed page"));
    _fill = textButton(tr("Fill in"));
    _fill->setToolTip(tr("Roman numerals before that page, numbers from it"));
    step->addWidget(new QLabel(tr("PDF page")));
    step->addWidget(_bodyPage);
    step->addWidget(new QLabel(tr("is printed page")));
    step->addWidget(_bodyNumber);
    step->addWidget(_fill);
    step->addStretch(1);
    column->addLayout(step);
    connect(_fill, &QPushButton::clicked, this, [this] { _fillInBody(); });

    _table = new QTableWidget(0, 4);
    _table->setAccessibleName(tr("Ranges"));
    _table->setHorizontalHeaderLabels(
        {tr("First PDF page"), tr("Style"), tr("Prefix"), tr("First number")});
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setMinimumHeight(160);
    column->addWidget(_table, 1);

    auto* rangeButtons = new QHBoxLayout;
    _add = textButton(tr("Add range"));
    _remove = textButton(tr("Remove range"));
    rangeButtons->addWidget(_add);
    rangeButtons->addWidget(_remove);
    rangeButtons->addStretch(1);
    column->addLayout(rangeButtons);
    connect(_add, &QPushButton::clicked, this, [this] {
        const PageLabels now = labels();
        if (now.empty()) {
            _appendRange({1, Style::decimal, {}, 1});
        } else {
            // The numbering of the range before it goes on, so no two pages print one number
            // until the user says otherwise.
            const PageLabelRange& last = now.ranges().back();
            // The new range starts one page after the last one starts, not after it ends, and the
            // user moves it from there. The minimum keeps it inside the document.
            const int next = std::min(_pageCount, last.firstPage + 1);
            if (last.style == Style::none) {
                _appendRange({next, Style::decimal, {}, 1});
            } else {
                // Summed as long long so that a large first number cannot overflow an int. If the
                // last range starts on page 5 with number 1, the new one starts on page 6 with 1 +
                // (6 - 5) = 2. The number box then caps the value at 99999.
                const long long number =
                    static_cast<long long>(last.firstNumber) + (next - last.firstPage);
                _appendRange({next, last.style, last.prefix,
                              int(std::min<long long>(number, std::numeric_limits<int>::max()))});
            }
        }
        // _appendRange() does not refresh anything itself, so the preview and buttons are brought
        // up to date here.
        _updatePreview();
    });
    connect(_remove, &QPushButton::clicked, this, [this] {
        // With no current row the last one goes. In an empty table this gives -1, and nothing is
        // removed.
        const int row = _table->currentRow() >= 0 ? _table->currentRow() : _table->rowCount() - 1;
        if (row >= 0) {
            _table->removeRow(row);
            _updatePreview();
        }
    });

    _preview = new QLabel;
    _preview->setWordWrap(true);
    _preview->setObjectName(QStringLiteral("preview"));
    column->addWidget(_preview);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = textButton(tr("Cancel"));
    _set = new QPushButton(tr("Set"));
    _set->setObjectName(QStringLiteral("filledButton"));
    _set->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_set, &QPushButton::clicked, this, [this] {
        // Stored before accept(), so the result is in place when the dialog finishes. Cancel only
        // rejects and leaves _result untouched.
        _result = labels();
        accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(_set);
    column->addLayout(buttons);

    _showRanges(current);
    // A document with arabic numbers from some page on shows that page in the one step.
    for (const PageLabelRange& range : current.ranges()) {
        // Only the first decimal range is taken; without one the boxes stay at 1 and 1. Setting
        // them does not touch the table, which changes only when Fill in is clicked.
        if (range.style == Style::decimal) {
            _bodyPage->setValue(range.firstPage);
            _bodyNumber->setValue(range.firstNumber);
            break;
        }
    }
    _bodyPage->setFocus();
}

// Replaces all rows, then refreshes once at the end rather than after each row.
void PageLabelsDialog::_showRanges(const PageLabels& labels) {
    _table->setRowCount(0);
    for (const PageLabelRange& range : labels.ranges()) {
        _appendRange(range);
    }
    _updatePreview();
}

// Adds a row at the bottom without refreshing; the caller does that. The signals are connected
// last, after the values are set and all four widgets are in their cells, because _updatePreview()
// goes through labels(), which would otherwise meet a row with missing widgets. A first page
// beyond the document is moved to its last page.
void PageLabelsDialog::_appendRange(const PageLabelRange& range) {
    const int row = _table->rowCount();
    _table->insertRow(row);
    auto* first = numberBox(_pageCount, tr("First PDF page"));
    first->setValue(std::min(range.firstPage, _pageCount));
    auto* style = new QComboBox;
    style->setAccessibleName(tr("Style"));
    for (Style s : kStyles) {
        // The style's number travels as item data, so labels() gets the style back whatever the
        // translated text or the order of the items.
        style->addItem(styleText(s), int(s));
    }
    style->setCurrentIndex(style->findData(int(range.style)));
    auto* prefix = new QLineEdit(range.prefix);
    prefix->setAccessibleName(tr("Prefix"));
    auto* number = numberBox(99999, tr("First number"));
    number->setValue(range.firstNumber);
    _table->setCellWidget(row, firstPageColumn, first);
    _table->setCellWidget(row, styleColumn, style);
    _table->setCellWidget(row, prefixColumn, prefix);
    _table->setCellWidget(row, firstNumberColumn, number);
    connect(first, &QSpinBox::valueChanged, this, [this] { _updatePreview(); });
    connect(style, &QComboBox::currentIndexChanged, this, [this] { _updatePreview(); });
    connect(prefix, &QLineEdit::textChanged, this, [this] { _updatePreview(); });
    connect(number, &QSpinBox::valueChanged, this, [this] { _updatePreview(); });
}

// Builds the labels from the cells in row order. The casts are unchecked: they hold because rows
// are added only by _appendRange(), which puts these widget types in these columns.
PageLabels PageLabelsDialog::labels() const {
    std::vector<PageLabelRange> ranges;
    for (int row = 0; row < _table->rowCount(); ++row) {
        PageLabelRange range;
        range.firstPage = static_cast<QSpinBox*>(_table->cellWidget(row, firstPageColumn))->value();
        range.style = Style(
            static_cast<QComboBox*>(_table->cellWidget(row, styleColumn))->currentData().toInt());
        range.prefix = static_cast<QLineEdit*>(_table->cellWidget(row, prefixColumn))->text();
        range.firstNumber =
            static_cast<QSpinBox*>(_table->cellWidget(row, firstNumberColumn))->value();
        ranges.push_back(std::move(range));
    }
    return PageLabels(std::move(ranges));
}

// Throws away the rows in the table, prefixes included, and writes one or two new ones. If PDF
// page 9 is printed page 1, the rows are page 1 in lower roman from 1 and page 9 in decimal from
// 1. If the body starts on page 1 there is no front matter, so the roman range is left out.
void PageLabelsDialog::_fillInBody() {
    std::vector<PageLabelRange> ranges;
    const int body = _bodyPage->value();
    if (body > 1) {
        ranges.push_back({1, Style::lowerRoman, {}, 1});
    }
    ranges.push_back({body, Style::decimal, {}, _bodyNumber->value()});
    _showRanges(PageLabels(std::move(ranges)));
}

QString PageLabelsDialog::previewText() const {
    const PageLabels now = labels();
    if (now.empty()) {
        return tr("Pages are shown by their PDF page numbers.");
    }
    // The first pages, and the first two of each range.
    std::set<int> pages;
    // The set drops repeated pages and keeps them in order. In a ten-page document with ranges
    // starting on pages 1 and 5, it holds 1, 2, 3, 5 and 6; a range starting on page 10 would add
    // only page 10.
    for (int page = 1; page <= std::min(3, _pageCount); ++page) {
        pages.insert(page);
    }
    for (const PageLabelRange& range : now.ranges()) {
        for (int page = range.firstPage; page <= std::min(range.firstPage + 1, _pageCount);
             ++page) {
            pages.insert(page);
        }
    }
    QStringList shown;
    for (int page : pages) {
        const std::optional<QString> label = now.labelOf(page);
        // A page without a label is shown by its PDF page number.
        shown << tr("PDF page %1: %2").arg(page).arg(label ? *label : QString::number(page));
    }
    return shown.join(QStringLiteral(" · "));
}

// Has to run after each change to the rows, since it also decides whether ranges can be added or
// removed.
void PageLabelsDialog::_updatePreview() {
    _preview->setText(previewText());
    _remove->setEnabled(_table->rowCount() > 0);
    // A new range starts on the page after the last range's first: there must be one.
    const PageLabels now = labels();
    // The empty case is tested first because back() needs at least one range.
    _add->setEnabled(now.empty() || now.ranges().back().firstPage < _pageCount);
}

QCoro::Task<std::optional<PageLabels>> PageLabelsDialog::ask(QWidget* parent, PageLabels current,
                                                             int pageCount) {
    return askModally(new PageLabelsDialog(std::move(current), pageCount, parent),
                      &PageLabelsDialog::result);
}

} // namespace quirewell
