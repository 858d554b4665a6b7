/*
 * Declares the top bar, which reports clicks through callbacks and is told through its setters
 * what to show.
 */
#pragma once

#include "ui/file_menu_button.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace quirewell {

// "Quirewell", the document's name, the changes toggle, the viewport toggle and the Files button.
class TopBar : public QWidget {
    Q_OBJECT
public:
    TopBar(std::function<void()> onToggleChanges, std::function<void()> onToggleViewport,
           std::function<void(FileMenuChoice)> onFileMenu, QWidget* parent = nullptr);

    void setDocumentName(const QString& name);
    QString documentName() const;
    // `showChanges` is the state now in force, so true makes the button offer to hide them.
    void setChangesToggle(bool enabled, bool showChanges);
    void setViewportToggle(bool enabled, bool showViewport);
    QPushButton* changesToggle() const { return _changesToggle; }
    QToolButton* viewportToggle() const { return _viewportToggle; }
    FileMenuButton* filesButton() const { return _files; }

private:
    QLabel* _documentName;
    QPushButton* _changesToggle;
    QToolButton* _viewportToggle;
    FileMenuButton* _files;
    // These two flags record which icon each toggle carries, and mean nothing until a first icon
    // is set.
    bool _shownIcon = false;
    bool _changesIconShown = false;
};

} // namespace quirewell
