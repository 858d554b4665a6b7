/*
 * Shows the Files menu and reports the entry picked through one callback. setInputs() stores the
 * state that the menu depends on; openMenu() builds a new menu from it on each opening, so nothing
 * has to be kept in step while the menu is closed. An entry passes on an action, a group level or
 * a recent document, all as a FileMenuChoice. The button carries out none of them itself, so a
 * toggled option shows its new state after the owner has called setInputs() again.
 */
#include "ui/file_menu_button.h"

#include "store/path_rules.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QMenu>
#include <QStyleOptionMenuItem>

#include <unordered_set>

namespace quirewell {

namespace {

// The Files menu. Documents filed under another are indented by the style itself, as a wider
// check-and-icon column, so they stay ordinary entries for the keyboard and screen readers.
class FilesMenu : public QMenu {
public:
    explicit FilesMenu(QWidget* parent) : QMenu(parent) {}

    // The pointers serve as keys and are not owned; the actions belong to the menu.
    void indent(const QAction* action) { _indented.insert(action); }

protected:
    // Called for an entry when it is measured or drawn. The changes touch this one option and not
    // the action.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        if (_indented.contains(action)) {
            option->maxIconWidth += FileMenuButton::childIndent;
        }
        // The style's check mark is a small bitmap, blurred on a scaled screen: an option that
        // is on shows our drawn check in the icon column instead. The action stays checkable,
        // so screen readers still hear "checked".
        if (action->isCheckable()) {
            option->checkType = QStyleOptionMenuItem::NotCheckable;
            option->checked = false;
            // An option that is off gets an empty icon, so an icon set on a checkable entry would
            // not be shown.
            option->icon = action->isChecked() ? _check : QIcon();
        }
    }

private:
    std::unordered_set<const QAction*> _indented;
    QIcon _check = Icons::icon(Icons::Kind::check, Theme::scheme().primary);
};

} // namespace

FileMenuButton::FileMenuButton(std::function<void(FileMenuChoice)> onSelected, QWidget* parent)
    : QToolButton(parent), _onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("filesButton"));
    setText(tr("Files"));
    setToolTip(tr("Files"));
    setAccessibleName(tr("Files"));
    setIcon(Icons::icon(Icons::Kind::menu, Theme::scheme().primary));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::StrongFocus);
    // No menu is attached to the button with setMenu(), since it does not exist until the click.
    connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
}

// Takes effect at the next opening: a menu already on screen keeps the entries and states it was
// built with.
void FileMenuButton::setInputs(Inputs inputs) {
    _inputs = std::move(inputs);
    _groups = RecentDocumentGroup::fromDocuments(_inputs.recentDocuments);
    setEnabled(_inputs.enabled);
}

// Builds and shows the menu, and returns it, or null when the button is disabled. A disabled
// button sends no clicks, so the check serves direct calls.
QMenu* FileMenuButton::openMenu() {
    if (!isEnabled()) {
        return nullptr;
    }
    const QColor iconColor = Theme::scheme().primary;
    auto* menu = new FilesMenu(this);
    // A new menu is made for each opening, so a closed one must go or they would pile up under the
    // button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Files"));
    // Adds an entry that reports a plain action. It returns the entry so that the caller can add
    // an icon or make it checkable.
    auto add = [&](const QString& text, FileMenuAction action, bool enabled) {
        QAction* entry = menu->addAction(text);
        entry->setEnabled(enabled);
        connect(entry, &QAction::triggered, this, [this, action] { _onSelected(action); });
        return entry;
    };
    add(tr("Load PDF"), FileMenuAction::load, true)
        ->setIcon(Icons::icon(Icons::Kind::folderOpen, iconColor));
    add(tr("Save PDF"), FileMenuAction::save, _inputs.hasDocument)
        ->setIcon(Icons::icon(Icons::Kind::saveAs, iconColor));
    add(tr("Revert to saved"), FileMenuAction::revert, _inputs.canRevert)
        ->setIcon(Icons::icon(Icons::Kind::undo, iconColor));
    menu->addSeparator();
    QAction* replace = add(tr("Replace existing outline"), FileMenuAction::toggleReplaceExisting,
                           _inputs.hasDocument);
    replace->setCheckable(true);
    // Setting the check here does not emit triggered(), so building the menu reports no choice.
    replace->setChecked(_inputs.replaceExistingOutlines);
    QAction* showOutline = add(tr("Show the outline when the PDF opens"),
                               FileMenuAction::toggleShowOutlineOnOpen, _inputs.hasDocument);
    showOutline->setCheckable(true);
    showOutline->setChecked(_inputs.showOutlineOnOpen);
    QMenu* groups = menu->addMenu(tr("Groups open in the PDF"));
    groups->setAccessibleName(tr("Groups open in the PDF"));
    groups->menuAction()->setEnabled(_inputs.hasDocument);
    // Adds a submenu entry that sends its level along. The level is captured by value, because the
    // entry is triggered long after the loop below has ended.
    const auto level = [&](const QString& text, int upTo) {
        connect(groups->addAction(text), &QAction::triggered, this,
                [this, upTo] { _onSelected(OpenGroupsInPdf{upTo}); });
    };
    level(tr("Close every group"), 0);
    for (int upTo = 1; upTo <= 4; ++upTo) {
        level(tr("Open in the PDF up to level %1").arg(upTo), upTo);
    }
    // "Every group" is expressed as the greatest outline depth, so the receiver needs no special
    // case for it.
    level(tr("Open every group"), kMaxOutlineDepth);
    QAction* viewport =
        add(tr("PDF viewport"), FileMenuAction::toggleViewport, _inputs.hasDocument);
    viewport->setCheckable(true);
    viewport->setChecked(_inputs.showViewport);
    add(tr("Page numbers…"), FileMenuAction::pageNumbers, _inputs.hasDocument);
    add(tr("Import outline from text…"), FileMenuAction::importText, _inputs.hasDocument);
    add(tr("Outline from headings…"), FileMenuAction::outlineFromHeadings, _inputs.hasDocument);
    add(tr("Export outline as text…"), FileMenuAction::exportText, _inputs.hasDocument);
    add(tr("Recovery drafts set aside…"), FileMenuAction::setAsideDrafts, true);
    _addRecentDocuments(menu);
    menu->addSeparator();
    add(tr("Keyboard shortcuts"), FileMenuAction::showShortcuts, true)
        ->setIcon(Icons::icon(Icons::Kind::keyboard, iconColor));
    add(tr("About Quirewell"), FileMenuAction::showAbout, true)
        ->setIcon(Icons::icon(Icons::Kind::info, iconColor));
    // Right-aligned with the button, which stands at the right end of the window.
    menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height() + 4)));
    // popup() returns at once, so the caller gets a menu that is still open. It deletes itself
    // when closed, and the pointer must not be used after that.
    return menu;
}

// Adds the recent documents as a section of their own, or nothing, not even the heading, when
// there are none.
void FileMenuButton::_addRecentDocuments(QMenu* menu) {
    if (_groups.empty()) {
        return;
    }
    // The cast is unchecked: `menu` must be a FilesMenu, as the one from openMenu() is.
    auto* files = static_cast<FilesMenu*>(menu);
    // QMenu hides the tooltips of its entries by default, and here they carry the full path behind
    // a shortened name.
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    // Disabled, so that it reads as a heading and cannot be chosen.
    menu->addAction(tr("Recently Loaded Documents"))->setEnabled(false);
    const QFontMetrics metrics(menu->font());
    auto add = [&](const RecentDocument& document) {
        // "&" would mark a shortcut letter; "&&" shows it as it is.
        const QString name = PathRules::baseName(document.path);
        // Shortened before the "&" is doubled, so that the width is measured on the name as drawn
        // and the cut cannot split a pair. "R&D.pdf" becomes "R&&D.pdf" and is drawn as "R&D.pdf"
        // again.
        const QString shown =
            metrics.elidedText(name, Qt::ElideMiddle, recentNameWidth).replace(u'&', "&&");
        QAction* entry = menu->addAction(shown);
        entry->setToolTip(document.path);
        // The document is captured by value, so the entry still works if setInputs() replaces
        // `_groups` while the menu is open.
        connect(entry, &QAction::triggered, this, [this, document] { _onSelected(document); });
        return entry;
    };
    // The parent is an entry that can be opened like its children, which follow directly below it
    // and differ just by the indent.
    for (const RecentDocumentGroup& group : _groups) {
        add(group.parent);
        for (const RecentDocument& child : group.children) {
            files->indent(add(child));
        }
    }
}

} // namespace quirewell
