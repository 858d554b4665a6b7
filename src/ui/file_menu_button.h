#pragma once

#include "editor/outline_editor_page.h"

#include <QToolButton>

#include <functional>

class QMenu;

namespace quirewell {

// "Files": opens the menu of the fixed entries. Keeps no state: the main window sets its inputs
// at every repaint, and the menu is made anew from them each time it opens.
class FileMenuButton : public QToolButton {
    Q_OBJECT
public:
    struct Inputs {
        bool enabled = true;
        bool hasDocument = false;
        bool showViewport = false;
        bool replaceExistingOutlines = true;
    };

    explicit FileMenuButton(std::function<void(FileMenuAction)> onSelected,
                            QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return _inputs; }
    // Opens the menu under the button without waiting for it to close.
    QMenu* openMenu();

private:
    Inputs _inputs;
    std::function<void(FileMenuAction)> _onSelected;
};

} // namespace quirewell
