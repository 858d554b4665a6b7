#pragma once

#include "ui/file_menu_button.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace quirewell {

// "Quirewell", the document's name, the viewport toggle and the Files button.
class TopBar : public QWidget {
    Q_OBJECT
public:
    TopBar(std::function<void()> onToggleViewport, std::function<void(FileMenuAction)> onFileMenu,
           QWidget* parent = nullptr);

    void setDocumentName(const QString& name);
    QString documentName() const;
    void setViewportToggle(bool enabled, bool showViewport);
    QToolButton* viewportToggle() const { return _viewportToggle; }
    FileMenuButton* filesButton() const { return _files; }

private:
    QLabel* _documentName;
    QToolButton* _viewportToggle;
    FileMenuButton* _files;
    bool _shownIcon = false;
};

} // namespace quirewell
