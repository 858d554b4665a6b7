#pragma once

#include "editor/editor_host.h"

#include <QMenu>

#include <qcoro/qcorotask.h>

namespace quirewell {

// The pop-up menus over the viewport, for making an outline item from selected text: entries
// 48 px high, and a chevron at the end of an entry that opens the next menu.
class SelectionMenu : public QMenu {
    Q_OBJECT
public:
    SelectionMenu(const std::vector<MenuEntry>& entries, QWidget* parent);

    // Opens at the position in the window's coordinates, kept inside the window; the chosen
    // entry's value, or none when dismissed.
    static QCoro::Task<std::optional<int>> choose(QWidget* window, QPoint at,
                                                  std::vector<MenuEntry> entries);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace quirewell
