/*
 * Fills a notice band with the texts for a recovered draft and words how the draft differs.
 */
#include "ui/draft_notice_panel.h"

#include "model/draft_change_set.h"

namespace quirewell {

// The base takes the discard action before the dismiss one, the reverse of the order here. Both
// have the same type, so a mix-up would still compile.
DraftNoticePanel::DraftNoticePanel(std::function<void()> onDismiss, std::function<void()> onDiscard,
                                   QWidget* parent)
    : NoticePanel(tr("Recovered draft"), tr("Discard draft"),
                  tr("Open the file as it is saved and remove the draft"), std::move(onDiscard),
                  std::move(onDismiss), parent) {
}

void DraftNoticePanel::setChanges(const DraftChangeSet& changes, bool pageLabelsChanged) {
    QString summary = changes.summary();
    // With a total of 3, the page number note is appended to the summary; with 0, it replaces the
    // summary.
    if (pageLabelsChanged) {
        summary = changes.total() > 0 ? summary + tr(", page numbers changed")
                                      : tr("Page numbers changed");
    }
    setText(tr("Recovered draft loaded. ") + summary);
}

} // namespace quirewell
