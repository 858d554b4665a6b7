/*
 * Supplies the fixed wording of a NoticePanel and moves both callbacks on to it, adding no state
 * of its own.
 */
#include "ui/store_notice_panel.h"

namespace quirewell {

StoreNoticePanel::StoreNoticePanel(std::function<void()> onDetails, std::function<void()> onDismiss,
                                   QWidget* parent)
    : NoticePanel(tr("Files set aside"), tr("Details"), tr("Each file, why, and where it is now"),
                  std::move(onDetails), std::move(onDismiss), parent) {
}

} // namespace quirewell
