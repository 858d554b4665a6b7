/*
 * Turns a Question into a modal dialog with a button for each of its answers and gives back the
 * index of the one pressed. The constructor builds the row and ties a button to its index; a press
 * stores that index in `_answer` and accepts. The cross rejects instead, which leaves `_answer`
 * unset.
 */
#include "ui/dialogs/question_dialog.h"

#include "ui/dialogs/ask_modally.h"
#include "ui/dialogs/dialog_parts.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quirewell {

QuestionDialog::QuestionDialog(const Question& question, QWidget* parent) : QDialog(parent) {
    setWindowTitle(question.title);
    setModal(true);
    setAccessibleName(question.title);
    setAccessibleDescription(question.text);
    setMinimumWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 18, 20);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    auto* title = dialogTitle(question.title);
    auto* cross = new QToolButton;
    cross->setObjectName(QStringLiteral("iconButton"));
    cross->setIcon(Icons::icon(Icons::Kind::close, Theme::scheme().secondary));
    cross->setToolTip(tr("Close"));
    cross->setAccessibleName(tr("Close"));
    connect(cross, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(cross, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto* body = new QLabel(question.text);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(body);

    // The first answer is the filled one, at the right end; the others come before it.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* focused = nullptr;
    // Without a safe answer the first one, index 0, gets the focus and the Return key. With one,
    // they go to that answer, though the filled look stays with index 0.
    const int safe = question.safeAnswer.value_or(0);
    // Counts down because the layout fills from left to right: three answers are added as 2, 1, 0,
    // which puts 0 at the right end.
    for (int i = int(question.answers.size()) - 1; i >= 0; --i) {
        auto* button = new QPushButton(question.answers[i]);
        button->setObjectName(i == 0 ? QStringLiteral("filledButton")
                                     : QStringLiteral("textButton"));
        // Push buttons in a dialog are auto-default, and the one with focus would take over
        // Return. Turned off, Return stays with the default set below.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] {
            _answer = i;
            accept();
        });
        buttons->addWidget(button);
        if (i == safe) {
            focused = button;
        }
    }
    column->addLayout(buttons);
    // Stays null when there are no answers or the safe index is outside them; then no default is
    // set.
    if (focused != nullptr) {
        focused->setDefault(true);
        focused->setFocus();
    }
}

QCoro::Task<std::optional<int>> QuestionDialog::ask(QWidget* parent, Question question) {
    return askModally(new QuestionDialog(question, parent), &QuestionDialog::answer);
}

} // namespace quirewell
