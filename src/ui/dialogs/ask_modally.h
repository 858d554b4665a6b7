#pragma once

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <type_traits>
#include <utility>

namespace quirewell {

// Opens the dialog window-modally and completes, once it has closed, with what `read` (a const
// member function returning an optional) gives of it; empty when the dialog is gone before
// then. The dialog is deleted afterwards.
template <typename Dialog, typename Read>
QCoro::Task<std::decay_t<std::invoke_result_t<Read, const Dialog&>>> askModally(Dialog* created,
                                                                                Read read) {
    using Answer = std::decay_t<std::invoke_result_t<Read, const Dialog&>>;
    QPointer<Dialog> dialog = created;
    dialog->open();
    co_await qCoro(static_cast<QDialog*>(dialog.data()), &QDialog::finished);
    if (!dialog) {
        co_return Answer{};
    }
    Answer answer = std::invoke(read, std::as_const(*dialog));
    dialog->deleteLater();
    co_return answer;
}

} // namespace quirewell
