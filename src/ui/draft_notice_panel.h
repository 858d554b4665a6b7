#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace quirewell {

class DraftChangeSet;

// The band that tells the user a recovered draft was loaded and how it differs from the
// document, with a button that discards the draft and one that dismisses the band.
class DraftNoticePanel : public QFrame {
    Q_OBJECT
public:
    DraftNoticePanel(std::function<void()> onDismiss, std::function<void()> onDiscard,
                     QWidget* parent = nullptr);

    void setChanges(const DraftChangeSet& changes, bool pageLabelsChanged = false);
    QString text() const;
    QPushButton* discardButton() const { return _discard; }
    QToolButton* dismissButton() const { return _dismiss; }

private:
    QLabel* _text;
    QPushButton* _discard;
    QToolButton* _dismiss;
};

} // namespace quirewell
