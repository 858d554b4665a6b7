#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace quirewell::testing {

// A fresh, empty HOME for the life of the object, so each test starts with no documents folder
// of its own making.
class TempHome {
public:
    TempHome() : _previous(qgetenv("HOME")) { qputenv("HOME", _home.path().toLocal8Bit()); }
    ~TempHome() { qputenv("HOME", _previous); }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return _home.path(); }
    // Where the program's files go: the documents folder's "quirewell" folder.
    QString quirewell(const QString& relative = {}) const {
        return QDir(_home.path()).filePath(QStringLiteral("Documents/quirewell/") + relative);
    }

private:
    QTemporaryDir _home;
    QByteArray _previous;
};

} // namespace quirewell::testing
