#include "ui/file_menu_button.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QMenu>

namespace quirewell {

FileMenuButton::FileMenuButton(std::function<void(FileMenuAction)> onSelected, QWidget* parent)
    : QToolButton(parent), _onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("filesButton"));
    setText(tr("Files"));
    setToolTip(tr("Files"));
    setAccessibleName(tr("Files"));
    setIcon(Icons::icon(Icons::Kind::menu, Theme::scheme().primary));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, [this] { openMenu(); });
}

void FileMenuButton::setInputs(const Inputs& inputs) {
    _inputs = inputs;
    setEnabled(inputs.enabled);
}

QMenu* FileMenuButton::openMenu() {
    if (!isEnabled()) {
        return nullptr;
    }
    const QColor iconColor = Theme::scheme().primary;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Files"));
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
    menu->addSeparator();
    QAction* replace = add(tr("Replace existing outline"), FileMenuAction::toggleReplaceExisting,
                           _inputs.hasDocument);
    replace->setCheckable(true);
    replace->setChecked(_inputs.replaceExistingOutlines);
    QAction* viewport =
        add(tr("PDF viewport"), FileMenuAction::toggleViewport, _inputs.hasDocument);
    viewport->setCheckable(true);
    viewport->setChecked(_inputs.showViewport);
    // Right-aligned with the button, which stands at the right end of the window.
    menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height() + 4)));
    return menu;
}

} // namespace quirewell
