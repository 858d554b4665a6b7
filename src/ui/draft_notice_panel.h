#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace quirewell {

class DraftChangeSet;

// The band that tells the user a recovered draft was loaded and how it differs from the
// document, with a button that dismisses it.
class DraftNoticePanel : public QFrame {
    Q_OBJECT
public:
    explicit DraftNoticePanel(std::function<void()> onDismiss, QWidget* parent = nullptr);

    void setChanges(const DraftChangeSet& changes);
    QString text() const;
    QToolButton* dismissButton() const { return _dismiss; }

private:
    QLabel* _text;
    QToolButton* _dismiss;
};

} // namespace quirewell
