/*
 * Lists recovery drafts and gives back the row of the one to apply. The list rows stand in the
 * same order as `_drafts`, so a row number is also the index of its draft, and that number is the
 * dialog's answer. Moving through the list runs _refresh(), which decides whether Apply is enabled
 * and explains why not. Both the Apply button and activating a row end in the same click handler,
 * which stores the row and accepts.
 */
#include "ui/dialogs/set_aside_drafts_dialog.h"

#include "ui/dialogs/ask_modally.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace quirewell {

SetAsideDraftsDialog::SetAsideDraftsDialog(std::vector<SetAsideDraft> drafts, bool canApply,
                                           QWidget* parent)
    : QDialog(parent), _drafts(std::move(drafts)), _canApply(canApply) {
    setWindowTitle(tr("Recovery drafts set aside"));
    setAccessibleName(tr("Recovery drafts set aside"));
    setModal(true);
    resize(560, 360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 20);
    column->setSpacing(12);
    auto* intro = new QLabel(canApply ? tr("Choose a draft to apply to the open document. Its "
                                           "outline replaces the one in the window, as one step "
                                           "that Undo takes back.")
                                      : tr("Open a document to apply a draft to it."));
    intro->setWordWrap(true);
    column->addWidget(intro);

    _list = new QListWidget;
    _list->setAccessibleName(tr("Drafts set aside"));
    // Reads `_drafts`, since the parameter `drafts` was emptied by the move. Sorting or skipping
    // rows here would break the match between row and index.
    for (const SetAsideDraft& draft : _drafts) {
        const QString name =
            draft.documentName.isEmpty() ? tr("An unknown document") : draft.documentName;
        const QString when = QLocale().toString(draft.savedAt, QLocale::ShortFormat);
        auto* row = new QListWidgetItem(tr("%1 — %2 — %3").arg(name, when, draft.reason));
        row->setToolTip(draft.file);
        _list->addItem(row);
    }
    column->addWidget(_list, 1);
    connect(_list, &QListWidget::currentRowChanged, this, [this] { _refresh(); });
    // A row activated by double click or Return goes through the button, so a draft that cannot be
    // applied does nothing.
    connect(_list, &QListWidget::itemActivated, this, [this] {
        if (_apply->isEnabled()) {
            _apply->click();
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("textButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    _apply = new QPushButton(tr("Apply"));
    _apply->setObjectName(QStringLiteral("filledButton"));
    connect(_apply, &QPushButton::clicked, this, [this] {
        _chosen = _list->currentRow();
        accept();
    });
    buttons->addWidget(close);
    buttons->addWidget(_apply);
    column->addLayout(buttons);
    // The first row is selected this late because the change of row calls _refresh(), which needs
    // `_apply` to exist.
    if (!_drafts.empty()) {
        _list->setCurrentRow(0);
    }
    _list->setFocus();
    // With no drafts the row has not changed and no signal came, so the button's state is set
    // here.
    _refresh();
}

// Brings Apply and its explanation in line with the current row. Apply needs both an open document
// and a draft with content.
void SetAsideDraftsDialog::_refresh() {
    const int row = _list->currentRow();
    // currentRow() is -1 when nothing is selected. The sign is tested before the cast, which would
    // turn -1 into a huge index.
    const SetAsideDraft* draft =
        row >= 0 && std::size_t(row) < _drafts.size() ? &_drafts[std::size_t(row)] : nullptr;
    const bool readable = draft != nullptr && draft->draft;
    _apply->setEnabled(_canApply && readable);
    // Left empty when Apply is enabled or no row is selected, which clears the text of an earlier
    // row. A missing document is named before any fault of the draft.
    QString why;
    if (!_canApply) {
        why = tr("Open a document to apply a draft to it");
    } else if (draft != nullptr && !readable) {
        why = draft->damaged ? tr("This draft is damaged and cannot be read")
                             : tr("This draft was written by another version of Quirewell, "
                                  "which can read it");
    }
    _apply->setToolTip(why);
    _apply->setAccessibleDescription(why);
}

// The index counts in the order of the vector passed in, so the caller needs that same order to
// find the draft again.
QCoro::Task<std::optional<int>>
SetAsideDraftsDialog::ask(QWidget* parent, std::vector<SetAsideDraft> drafts, bool canApply) {
    return askModally(new SetAsideDraftsDialog(std::move(drafts), canApply, parent),
                      &SetAsideDraftsDialog::chosen);
}

} // namespace quirewell
