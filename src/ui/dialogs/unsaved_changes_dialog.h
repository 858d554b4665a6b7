#pragma once

#include "editor/editor_host.h"

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quirewell {

// Asked when the window closes with unsaved changes: Save, Ignore, or the cross to cancel.
class UnsavedChangesDialog : public QDialog {
    Q_OBJECT
public:
    explicit UnsavedChangesDialog(QWidget* parent = nullptr);

    // None when the dialog closes without a choice (Escape).
    std::optional<PendingExitAction> choice() const { return _choice; }

    // Shows the dialog modally and completes with the choice.
    static QCoro::Task<std::optional<PendingExitAction>> ask(QWidget* parent);

private:
    void choose(PendingExitAction action);

    std::optional<PendingExitAction> _choice;
};

} // namespace quirewell
