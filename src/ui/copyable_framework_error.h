#pragma once

#include <QFrame>
#include <QString>

namespace quirewell {

// Stands in for a part of the screen that failed to build: the short error text, and a button
// that copies the full report (what failed and where).
class CopyableFrameworkError : public QFrame {
    Q_OBJECT
public:
    CopyableFrameworkError(const QString& shortText, const QString& report,
                           QWidget* parent = nullptr);

    QString shortText() const { return _shortText; }
    QString report() const { return _report; }

private:
    QString _shortText;
    QString _report;
};

} // namespace quirewell
