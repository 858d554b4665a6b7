#pragma once

#include "editor/outline_editor_page.h"
#include "editor/recent_document_group.h"

#include <QToolButton>

#include <functional>
#include <vector>

class QMenu;

namespace quirewell {

// "Files": opens the menu of the fixed entries and of the recently loaded documents. Keeps no
// state of its own: the main window sets its inputs at every repaint, and the menu is made anew
// from them each time it opens.
class FileMenuButton : public QToolButton {
    Q_OBJECT
public:
    // How wide a recent document's name may be before it is cut in the middle.
    static constexpr int recentNameWidth = 320;
    // How far a document filed under another stands in from it.
    static constexpr int childIndent = 18;

    struct Inputs {
        bool enabled = true;
        bool hasDocument = false;
        bool canRevert = false; // the document was read from a file at its path
        bool showViewport = false;
        bool replaceExistingOutlines = true;
        bool showOutlineOnOpen = false;              // the saved PDF opens with its outline shown
        std::vector<RecentDocument> recentDocuments; // newest first
    };

    explicit FileMenuButton(std::function<void(FileMenuChoice)> onSelected,
                            QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return _inputs; }
    // Opens the menu under the button without waiting for it to close.
    QMenu* openMenu();

private:
    void _addRecentDocuments(QMenu* menu);

    Inputs _inputs;
    // The recent documents grouped at the last setInputs, in menu order.
    std::vector<RecentDocumentGroup> _groups;
    std::function<void(FileMenuChoice)> _onSelected;
};

} // namespace quirewell
