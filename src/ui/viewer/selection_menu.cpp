#include "ui/viewer/selection_menu.h"

#include <QKeyEvent>
#include <QPointer>
#include <QStyleOptionMenuItem>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace quirewell {

namespace {

constexpr int entryHeight = 48;
constexpr const char* opensMenuProperty = "opensMenu";

} // namespace

SelectionMenu::SelectionMenu(const std::vector<MenuEntry>& entries, MenuLevel level,
                             QWidget* parent)
    : QMenu(parent), _level(level) {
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

void SelectionMenu::keyPressEvent(QKeyEvent* event) {
    // QMenu's arrows open and close only the submenus it holds; the next menu here opens when its
    // entry is chosen, so the arrows act as Return and Escape do.
    const bool mirrored = isRightToLeft();
    const int key = event->key();
    const bool forward = key == (mirrored ? Qt::Key_Left : Qt::Key_Right);
    const bool back = key == (mirrored ? Qt::Key_Right : Qt::Key_Left);
    const QAction* active = activeAction();
    std::optional<Qt::Key> instead;
    if (forward && active != nullptr && active->isEnabled() &&
        active->property(opensMenuProperty).toBool()) {
        instead = Qt::Key_Return;
    } else if (back && _level == MenuLevel::submenu) {
        instead = Qt::Key_Escape;
    }
    if (instead && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QKeyEvent same(QEvent::KeyPress, *instead, Qt::NoModifier);
        QMenu::keyPressEvent(&same);
        event->setAccepted(same.isAccepted());
        return;
    }
    QMenu::keyPressEvent(event);
}

QCoro::Task<std::optional<int>>
SelectionMenu::choose(QWidget* window, QPoint at, std::vector<MenuEntry> entries, MenuLevel level) {
    QPointer<SelectionMenu> menu = new SelectionMenu(entries, level, window);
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
