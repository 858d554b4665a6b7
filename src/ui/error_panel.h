#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace quirewell {

// The editor's current error under the top bar, with copy and dismiss buttons.
class ErrorPanel : public QFrame {
    Q_OBJECT
public:
    ErrorPanel(std::function<void()> onCopy, std::function<void()> onDismiss,
               QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QToolButton* copyButton() const { return _copy; }
    QToolButton* dismissButton() const { return _dismiss; }

private:
    QLabel* _text;
    QToolButton* _copy;
    QToolButton* _dismiss;
};

} // namespace quirewell
