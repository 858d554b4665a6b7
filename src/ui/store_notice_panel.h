#pragma once

#include "ui/notice_panel.h"

namespace quirewell {

// The band that says, in one short sentence, which of the program's own files were set aside or
// left alone, with a button for the details and one that dismisses the band.
class StoreNoticePanel : public NoticePanel {
    Q_OBJECT
public:
    StoreNoticePanel(std::function<void()> onDetails, std::function<void()> onDismiss,
                     QWidget* parent = nullptr);

    QPushButton* detailsButton() const { return actionButton(); }
};

} // namespace quirewell
