#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace quirewell {

// A band under the top bar that tells the user something about their recovery files in one
// sentence, with one button that acts on it and one that dismisses the band.
class NoticePanel : public QFrame {
    Q_OBJECT
public:
    NoticePanel(const QString& name, const QString& action, const QString& actionTip,
                std::function<void()> onAction, std::function<void()> onDismiss,
                QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QPushButton* actionButton() const { return _action; }
    QToolButton* dismissButton() const { return _dismiss; }

private:
    QLabel* _text;
    QPushButton* _action;
    QToolButton* _dismiss;
};

} // namespace quirewell
