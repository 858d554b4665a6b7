#pragma once

#include "ui/copyable_framework_error.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace quirewell {

// Holds one part of the screen. When updating that part from the editor state throws, the part
// is replaced, in its own place, by CopyableFrameworkError; the parts around it keep working, and
// a later update that succeeds brings the part back.
class ViewSlot : public QWidget {
    Q_OBJECT
public:
    // `where` names the part in the error report.
    ViewSlot(QString where, QWidget* view, QWidget* parent = nullptr);

    void update(const std::function<void()>& body);
    QWidget* view() const { return _view; }
    CopyableFrameworkError* failure() const { return _failure; }

private:
    QString _where;
    QWidget* _view;
    QPointer<CopyableFrameworkError> _failure;
};

} // namespace quirewell
