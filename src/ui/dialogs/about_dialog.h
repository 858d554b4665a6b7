#pragma once

#include <QDialog>

#include <vector>

namespace quirewell {

// "About Quirewell": the version, what the program is for, its licence, and the libraries it
// is made with.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    struct Library {
        QString name;
        QString version;
        QString licence;
    };

    explicit AboutDialog(QWidget* parent = nullptr);

    static QString version();
    // The versions this build was made with; a library loaded at run time in another version
    // shows both.
    static std::vector<Library> libraries();
};

} // namespace quirewell
