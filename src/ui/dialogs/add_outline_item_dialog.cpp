#include "ui/dialogs/add_outline_item_dialog.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace quirewell {

AddOutlineItemDialog::AddOutlineItemDialog(const OutlineList&, int, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Add outline item"));
}

QCoro::Task<std::optional<AddOutlineItemRequest>>
AddOutlineItemDialog::ask(QWidget* parent, const OutlineList& items, int pageCount) {
    QPointer<AddOutlineItemDialog> dialog = new AddOutlineItemDialog(items, pageCount, parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog) {
        co_return std::nullopt;
    }
    auto request = dialog->request();
    dialog->deleteLater();
    co_return request;
}

} // namespace quirewell
