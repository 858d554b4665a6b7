/*
 * Asks for a password in a small modal dialog and hands back what was typed as an optional string.
 * The constructor wires Open to copy the field into `_password` before accepting, while Cancel
 * just rejects, so an unset `_password` means no answer. ask() builds a new dialog for a call, so
 * a retry starts with an empty field and `wrongBefore` set.
 */
#include "ui/dialogs/password_dialog.h"

#include "ui/dialogs/ask_modally.h"
#include "ui/dialogs/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quirewell {

PasswordDialog::PasswordDialog(const QString& documentName, bool wrongBefore, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Password needed"));
    setModal(true);
    setAccessibleName(tr("Password needed"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 20);
    column->setSpacing(12);

    auto* title = dialogTitle(tr("Password needed"));
    column->addWidget(title);
    auto* body = new QLabel(tr("%1 is protected by a password.").arg(documentName));
    // Plain text, because a QLabel guesses the format by default and a document named
    // "<b>a</b>.pdf" would lose its tags to markup.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    column->addWidget(body);

    _field = new QLineEdit;
    _field->setEchoMode(QLineEdit::Password);
    _field->setAccessibleName(tr("Password"));
    _field->setPlaceholderText(tr("Password"));
    column->addWidget(_field);
    _problem = new QLabel(tr("That password does not open it. Try again."));
    _problem->setObjectName(QStringLiteral("errorText"));
    // Hidden on a first attempt; a hidden widget takes no room in the layout.
    _problem->setVisible(wrongBefore);
    column->addWidget(_problem);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = textButton(tr("Cancel"));
    _open = new QPushButton(tr("Open"));
    _open->setObjectName(QStringLiteral("filledButton"));
    _open->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_open, &QPushButton::clicked, this, [this] {
        // Stored before accept(), which ends the dialog, so that password() is already set when
        // the waiting side reads it. An empty field gives an empty string, which still counts as
        // an answer.
        _password = _field->text();
        accept();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(_open);
    column->addLayout(buttons);
    _field->setFocus();
}

QCoro::Task<std::optional<QString>> PasswordDialog::ask(QWidget* parent, QString documentName,
                                                        bool wrongBefore) {
    return askModally(new PasswordDialog(documentName, wrongBefore, parent),
                      &PasswordDialog::password);
}

} // namespace quirewell
