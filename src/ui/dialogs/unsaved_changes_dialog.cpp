/*
 * Offers save, ignore or cancel for unsaved changes and reports which was picked. The three
 * buttons go through choose(), which records the action and closes the dialog; ask() hands the
 * stored value to its caller. Escape bypasses choose(), so the result is then empty.
 */
#include "ui/dialogs/unsaved_changes_dialog.h"

#include "ui/dialogs/ask_modally.h"
#include "ui/dialogs/dialog_parts.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quirewell {

UnsavedChangesDialog::UnsavedChangesDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Save changes?"));
    setModal(true);
    setAccessibleName(tr("Save changes?"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 18, 20);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    auto* title = dialogTitle(tr("Save changes?"));
    auto* cross = new QToolButton;
    cross->setObjectName(QStringLiteral("iconButton"));
    cross->setIcon(Icons::icon(Icons::Kind::close, Theme::scheme().secondary));
    cross->setToolTip(tr("Cancel"));
    cross->setAccessibleName(tr("Cancel"));
    // The cross records an explicit cancel, while Escape leaves no choice at all. Code that awaits
    // ask() has to handle both.
    connect(cross, &QToolButton::clicked, this, [this] { choose(PendingExitAction::cancel); });
    titleRow->addWidget(title, 1);
    titleRow->addWidget(cross, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto* body = new QLabel(tr("You have unsaved outline changes. Save the PDF before exiting, or "
                               "ignore and keep the recovery draft for next time."));
    body->setWordWrap(true);
    column->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ignore = textButton(tr("Ignore"));
    auto* save = new QPushButton(tr("Save"));
    save->setObjectName(QStringLiteral("filledButton"));
    // Return means Save from the start: the button is the default and also gets the focus below.
    save->setDefault(true);
    connect(ignore, &QPushButton::clicked, this, [this] { choose(PendingExitAction::ignore); });
    connect(save, &QPushButton::clicked, this, [this] { choose(PendingExitAction::save); });
    buttons->addWidget(ignore);
    buttons->addWidget(save);
    column->addLayout(buttons);
    save->setFocus();
}

// Accepts for cancel as well, so the dialog's own accepted or rejected code does not tell the
// actions apart; choice() does. The action is stored first, so that it is there once the dialog
// finishes.
void UnsavedChangesDialog::choose(PendingExitAction action) {
    _choice = action;
    accept();
}

QCoro::Task<std::optional<PendingExitAction>> UnsavedChangesDialog::ask(QWidget* parent) {
    return askModally(new UnsavedChangesDialog(parent), &UnsavedChangesDialog::choice);
}

} // namespace quirewell
