#include "ui/accessible_roles.h"

#include "ui/draft_notice_panel.h"
#include "ui/error_panel.h"
#include "ui/file_menu_button.h"
#include "ui/main_window.h"
#include "ui/outline/outline_panel.h"
#include "ui/store_notice_panel.h"
#include "ui/viewer/pdf_viewport_panel.h"
#include "ui/work_area.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QSplitterHandle>

namespace quirewell {

namespace {

// A button that opens a menu says so: its role, and the popup it has.
class MenuButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(QWidget* button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.hasPopup = true;
        return state;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            static_cast<QAbstractButton*>(widget())->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A label that says what just happened ("PDF pages 2-20 read as contents."): an alert, so that
// a screen reader speaks it where the user's focus is elsewhere, named by its text.
class StatusAccessible : public QAccessibleWidget {
public:
    explicit StatusAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override {
        if (const auto* label = qobject_cast<const QLabel*>(widget());
            label != nullptr && t == QAccessible::Name) {
            return label->text();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* withRole(const QString& key, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    const auto is = [&](const QMetaObject& meta) { return key == QLatin1String(meta.className()); };
    auto* widget = static_cast<QWidget*>(object);
    if (is(MainWindow::staticMetaObject)) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    if (is(FileMenuButton::staticMetaObject)) {
        return new MenuButtonAccessible(widget);
    }
    if (is(OutlinePanel::staticMetaObject) || is(PdfViewportPanel::staticMetaObject)) {
        return new QAccessibleWidget(widget, QAccessible::Pane);
    }
    if (is(QLabel::staticMetaObject) && widget->property(kStatusAlert).toBool()) {
        return new StatusAccessible(widget);
    }
    if (is(ErrorPanel::staticMetaObject) || is(DraftNoticePanel::staticMetaObject) ||
        is(StoreNoticePanel::staticMetaObject)) {
        return new QAccessibleWidget(widget, QAccessible::AlertMessage);
    }
    // Qt gives a splitter's handle no role; ours divides the outline from the viewport.
    if (is(QSplitterHandle::staticMetaObject) &&
        qobject_cast<WorkArea*>(widget->parentWidget()) != nullptr) {
        return new QAccessibleWidget(widget, QAccessible::Separator);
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
