#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quirewell {

// Asks for the password that opens a protected PDF. The text typed is never shown.
class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    PasswordDialog(const QString& documentName, bool wrongBefore, QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return _field; }
    QLabel* problem() const { return _problem; }
    QPushButton* openButton() const { return _open; }
    // The password given with Open; none for Cancel or Escape.
    std::optional<QString> password() const { return _password; }

    static QCoro::Task<std::optional<QString>> ask(QWidget* parent, QString documentName,
                                                   bool wrongBefore);

private:
    QLineEdit* _field;
    QLabel* _problem;
    QPushButton* _open;
    std::optional<QString> _password;
};

} // namespace quirewell
