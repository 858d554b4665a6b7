#pragma once

#include "editor/add_outline_item_request.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quirewell {

// The dialog that makes a new outline item: title, page, and where it goes in the tree.
class AddOutlineItemDialog : public QDialog {
    Q_OBJECT
public:
    AddOutlineItemDialog(const OutlineList& items, int pageCount, QWidget* parent = nullptr);

    // Shows the dialog modally over parent; none when it closes without a request.
    static QCoro::Task<std::optional<AddOutlineItemRequest>> ask(QWidget* parent,
                                                                 const OutlineList& items,
                                                                 int pageCount);

    const std::optional<AddOutlineItemRequest>& request() const { return _request; }

private:
    std::optional<AddOutlineItemRequest> _request;
};

} // namespace quirewell
