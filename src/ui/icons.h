#pragma once

#include <QColor>
#include <QIcon>

namespace quirewell {

// Simple line icons drawn in code, in the colour given.
class Icons {
public:
    enum class Kind {
        menu,
        eye,
        eyeOff,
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
    };
    static QIcon icon(Kind kind, const QColor& color, int size = 20);
};

} // namespace quirewell
