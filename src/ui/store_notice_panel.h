#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace quirewell {

// The band that says, in one short sentence, which of the program's own files were set aside or
// left alone, with a button for the details and one that dismisses the band.
class StoreNoticePanel : public QFrame {
    Q_OBJECT
public:
    StoreNoticePanel(std::function<void()> onDetails, std::function<void()> onDismiss,
                     QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QPushButton* detailsButton() const { return _details; }
    QToolButton* dismissButton() const { return _dismiss; }

private:
    QLabel* _text;
    QPushButton* _details;
    QToolButton* _dismiss;
};

} // namespace quirewell
