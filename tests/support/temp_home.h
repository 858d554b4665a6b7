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
    TempHome() : _previous(qgetenv("HOME")), _previousConfig(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", _home.path().toLocal8Bit());
        // The window's settings follow the configuration folder.
        qputenv("XDG_CONFIG_HOME", (_home.path() + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~TempHome() {
        qputenv("HOME", _previous);
        qputenv("XDG_CONFIG_HOME", _previousConfig);
    }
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
    QByteArray _previousConfig;
};

} // namespace quirewell::testing
