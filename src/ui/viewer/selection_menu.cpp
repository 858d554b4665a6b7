#include "ui/viewer/selection_menu.h"

#include <QPointer>
#include <QStyleOptionMenuItem>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>

namespace quirewell {

namespace {

constexpr int entryHeight = 48;
constexpr const char* opensMenuProperty = "opensMenu";

} // namespace

SelectionMenu::SelectionMenu(const std::vector<MenuEntry>& entries, QWidget* parent)
    : QMenu(parent) {
    setObjectName(QStringLiteral("selectionMenu"));
    setAccessibleName(tr("Add to outline"));
    // Padding that makes each entry 48 px high with the menu's font.
    const int padding = std::max(4, (entryHeight - fontMetrics().height()) / 2);
    setStyleSheet(
        QStringLiteral("QMenu#selectionMenu::item { padding: %1px 28px %1px 16px; }").arg(padding));
    for (const MenuEntry& entry : entries) {
        if (entry.divider) {
            addSeparator();
            continue;
        }
        QAction* action = addAction(entry.text);
        action->setData(entry.value);
        if (entry.opensMenu) {
            action->setProperty(opensMenuProperty, true);
        }
    }
}

void SelectionMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // The style draws the chevron of an entry with a submenu; this entry opens its menu when
    // chosen instead.
    if (action->property(opensMenuProperty).toBool()) {
        option->menuItemType = QStyleOptionMenuItem::SubMenu;
    }
}

QCoro::Task<std::optional<int>> SelectionMenu::choose(QWidget* window, QPoint at,
                                                      std::vector<MenuEntry> entries) {
    QPointer<SelectionMenu> menu = new SelectionMenu(entries, window);
    std::optional<int> chosen;
    connect(menu, &QMenu::triggered, menu,
            [&chosen](QAction* action) { chosen = action->data().toInt(); });
    // QMenu::popup keeps the menu on the screen; inside the window it is placed by hand.
    menu->ensurePolished();
    const QSize size = menu->sizeHint();
    QPoint topLeft = at;
    topLeft.setX(std::clamp(at.x(), 0, std::max(0, window->width() - size.width())));
    topLeft.setY(std::clamp(at.y(), 0, std::max(0, window->height() - size.height())));
    menu->popup(window->mapToGlobal(topLeft));
    co_await qCoro(menu.data(), &QMenu::aboutToHide);
    // A chosen entry is triggered right after the menu hides, in the same event.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (menu) {
        menu->deleteLater();
    }
    co_return chosen;
}

} // namespace quirewell
