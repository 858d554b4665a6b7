/*
 * Shows a read-only table of keys and the actions they trigger. A static list is built first, the
 * dialog's own entries followed by those OutlinePanel supplies, and the constructor turns each
 * pair into one row. The dialog's size is worked out from the filled table, so filling, measuring
 * and resizing have to stay in that order.
 */
#include "ui/dialogs/keyboard_shortcuts_dialog.h"

#include "ui/outline/outline_panel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quirewell {

// The order built here is the order of the rows. The list is static, so it can be read without
// opening the dialog.
std::vector<std::pair<QString, QString>> KeyboardShortcutsDialog::shortcuts() {
    std::vector<std::pair<QString, QString>> all = {
        {tr("Ctrl+O"), tr("Load a PDF")},
        {tr("Ctrl+S"), tr("Save the PDF")},
        {tr("Ctrl+Q"), tr("Quit")},
        {tr("Alt+F, F10"), tr("Open the Files menu")},
        {tr("Ctrl+T"), tr("Set the selected item's target to the viewport's view")},
        {tr("F1"), tr("This list of shortcuts")},
    };
    // The strings are moved out of the panel's list, which relies on that function returning a
    // fresh list and not a reference to one it keeps.
    for (auto& entry : OutlinePanel::shortcuts()) {
        all.push_back(std::move(entry));
    }
    return all;
}

KeyboardShortcutsDialog::KeyboardShortcutsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Keyboard shortcuts"));
    setAccessibleName(tr("Keyboard shortcuts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(tr("Keyboard shortcuts"));
    heading->setObjectName(QStringLiteral("panelTitle"));
    column->addWidget(heading);

    const auto entries = shortcuts();
    _table = new QTableWidget(int(entries.size()), 2);
    _table->setAccessibleName(tr("Keyboard shortcuts"));
    _table->setHorizontalHeaderLabels({tr("Keys"), tr("Action")});
    _table->verticalHeader()->hide();
    _table->horizontalHeader()->setStretchLastSection(true);
    _table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setShowGrid(false);
    _table->setAlternatingRowColors(true);
    for (int row = 0; row < int(entries.size()); ++row) {
        auto* keys = new QTableWidgetItem(entries[std::size_t(row)].first);
        QFont bold = keys->font();
        bold.setBold(true);
        keys->setFont(bold);
        _table->setItem(row, 0, keys);
        _table->setItem(row, 1, new QTableWidgetItem(entries[std::size_t(row)].second));
    }
    // Measured only once the bold keys are in place, since bold text is wider; the 24 extra pixels
    // keep the keys apart from the actions.
    _table->resizeColumnToContents(0);
    _table->setColumnWidth(0, _table->columnWidth(0) + 24);
    _table->resizeRowsToContents();
    // Tall enough for every row, so the sheet reads at a glance without scrolling.
    int height = _table->horizontalHeader()->sizeHint().height() + 2 * _table->frameWidth();
    // With a 30 pixel header, a 1 pixel frame and ten rows of 30, this comes to 30 + 2 + 300 =
    // 332.
    for (int row = 0; row < _table->rowCount(); ++row) {
        height += _table->rowHeight(row);
    }
    _table->setMinimumHeight(height);
    column->addWidget(_table, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role in Qt, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(540, sizeHint().height());
}

} // namespace quirewell
