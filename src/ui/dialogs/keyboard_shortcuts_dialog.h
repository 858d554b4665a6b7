#pragma once

#include <QDialog>

class QTableWidget;

namespace quirewell {

// The sheet of every shortcut of the program: F1, or "Keyboard shortcuts" in the Files menu.
class KeyboardShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    explicit KeyboardShortcutsDialog(QWidget* parent = nullptr);

    QTableWidget* table() const { return _table; }

    // Keys and what they do, in the order shown.
    static std::vector<std::pair<QString, QString>> shortcuts();

private:
    QTableWidget* _table;
};

} // namespace quirewell
