/*
 * Runs an update of one view and swaps in an error panel if it throws. The view is hidden, not
 * deleted, so the next update that succeeds can show it again.
 */
#include "ui/view_slot.h"

#include "ui/copyable_framework_error.h"

#include <QVBoxLayout>

#include <cxxabi.h>

#include <memory>
#include <typeinfo>

namespace quirewell {

namespace {

QString typeNameOf(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free. If demangling fails, the raw
    // name is used.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

ViewSlot::ViewSlot(QString where, QWidget* view, QWidget* parent)
    : QWidget(parent), _where(std::move(where)), _view(view) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
}

void ViewSlot::update(const std::function<void()>& body) {
    QString shortText;
    QString kind;
    try {
        body();
        if (_failure) {
            // Deleting the panel also clears the QPointer, so the next success skips this branch.
            delete _failure;
            _view->show();
        }
        return;
    } catch (const std::exception& e) {
        shortText = QString::fromUtf8(e.what());
        kind = typeNameOf(typeid(e));
    } catch (...) {
        shortText = tr("An unknown error was thrown.");
        kind = tr("unknown exception");
    }
    if (shortText.isEmpty()) {
        shortText = tr("The view failed without a message.");
    }
    const QString report =
        tr("User interface error while building %1\n%2: %3").arg(_where, kind, shortText);
    // An earlier panel goes first, so repeated failures leave one panel; deleting null does
    // nothing.
    delete _failure;
    _view->hide();
    _failure = new CopyableFrameworkError(shortText, report, this);
    layout()->addWidget(_failure);
    _failure->show();
}

} // namespace quirewell
