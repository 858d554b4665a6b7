#pragma once

#include "editor/editor_host.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quirewell {

// A question with its answers as buttons, the first filled and chosen by Return; the cross and
// Escape close it without an answer.
class QuestionDialog : public QDialog {
    Q_OBJECT
public:
    QuestionDialog(const Question& question, QWidget* parent = nullptr);

    std::optional<int> answer() const { return _answer; }

    // Shows the dialog modally and completes with the index of the answer chosen.
    static QCoro::Task<std::optional<int>> ask(QWidget* parent, Question question);

private:
    std::optional<int> _answer;
};

} // namespace quirewell
