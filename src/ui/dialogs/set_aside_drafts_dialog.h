#pragma once

#include "store/outline_draft_store.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QListWidget;
class QPushButton;

namespace quirewell {

// The recovery drafts set aside, one a row with its document, date and reason; "Apply" gives
// the one chosen, when the program can read it and a document is open.
class SetAsideDraftsDialog : public QDialog {
    Q_OBJECT
public:
    SetAsideDraftsDialog(std::vector<SetAsideDraft> drafts, bool canApply,
                         QWidget* parent = nullptr);

    static QCoro::Task<std::optional<int>> ask(QWidget* parent, std::vector<SetAsideDraft> drafts,
                                               bool canApply);

    std::optional<int> chosen() const { return _chosen; }
    QListWidget* list() const { return _list; }
    QPushButton* applyButton() const { return _apply; }

private:
    void _refresh();

    std::vector<SetAsideDraft> _drafts;
    bool _canApply;
    std::optional<int> _chosen;
    QListWidget* _list;
    QPushButton* _apply;
};

} // namespace quirewell
