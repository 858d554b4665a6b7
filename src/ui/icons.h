#pragma once

#include <QColor>
#include <QIcon>

class QToolButton;
class QWidget;

namespace quirewell {

// Simple line icons drawn in code, in the colour given, sharp at any size and pixel density.
class Icons {
public:
    enum class Kind {
        menu,
        eye,
        eyeOff,
        page,
        pageOff,
        copy,
        close,
        error,
        save,
        folderOpen,
        saveAs,
        plus,
        check,
        chevronDown,
        chevronRight,
        move,
        target,
        addChild,
        remove,
        history,
        undo,
        redo,
        expandAll,
        collapseAll,
        search,
        keyboard,
        info,
        style,
        openInPdf,
        closedInPdf,
    };
    static QIcon icon(Kind kind, const QColor& color);
    // Quirewell's own icon, for the window and the task bar.
    static QIcon programIcon();
    // The flat icon button of the outline's rows and header, named for screen readers by its
    // tooltip.
    static QToolButton* button(const QIcon& icon, const QString& tip, QWidget* parent = nullptr);
};

} // namespace quirewell
