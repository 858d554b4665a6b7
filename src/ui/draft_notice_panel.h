#pragma once

#include "ui/notice_panel.h"

namespace quirewell {

class DraftChangeSet;

// The band that tells the user a recovered draft was loaded and how it differs from the
// document, with a button that discards the draft and one that dismisses the band.
class DraftNoticePanel : public NoticePanel {
    Q_OBJECT
public:
    DraftNoticePanel(std::function<void()> onDismiss, std::function<void()> onDiscard,
                     QWidget* parent = nullptr);

    void setChanges(const DraftChangeSet& changes, bool pageLabelsChanged = false);
    QPushButton* discardButton() const { return actionButton(); }
};

} // namespace quirewell
