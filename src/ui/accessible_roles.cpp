#include "ui/accessible_roles.h"

#include "ui/draft_notice_panel.h"
#include "ui/error_panel.h"
#include "ui/main_window.h"
#include "ui/outline/outline_panel.h"
#include "ui/viewer/pdf_viewport_panel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace quirewell {

namespace {

QAccessibleInterface* withRole(const QString& key, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    const auto is = [&](const QMetaObject& meta) { return key == QLatin1String(meta.className()); };
    auto* widget = static_cast<QWidget*>(object);
    if (is(MainWindow::staticMetaObject)) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    if (is(OutlinePanel::staticMetaObject) || is(PdfViewportPanel::staticMetaObject)) {
        return new QAccessibleWidget(widget, QAccessible::Pane);
    }
    if (is(ErrorPanel::staticMetaObject) || is(DraftNoticePanel::staticMetaObject)) {
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    }
    return nullptr;
}

} // namespace

void installAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(withRole);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quirewell
