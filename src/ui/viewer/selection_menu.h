#pragma once

#include "editor/editor_host.h"

#include <QMenu>

#include <qcoro/qcorotask.h>

namespace quirewell {

// The pop-up menus over the viewport, for making an outline item from selected text: entries
// 48 px high, and a chevron at the end of an entry that opens the next menu. The keyboard opens
// and leaves that menu as it would a submenu: Right on the entry opens it, Left closes it
// (mirrored right to left).
class SelectionMenu : public QMenu {
    Q_OBJECT
public:
    SelectionMenu(const std::vector<MenuEntry>& entries, MenuLevel level, QWidget* parent);

    // Opens at the position in the window's coordinates, kept inside the window; the chosen
    // entry's value, or none when dismissed.
    static QCoro::Task<std::optional<int>> choose(QWidget* window, QPoint at,
                                                  std::vector<MenuEntry> entries, MenuLevel level);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MenuLevel _level;
};

} // namespace quirewell
