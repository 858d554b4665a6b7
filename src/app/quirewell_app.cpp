#include "app/quirewell_app.h"

#include "editor/outline_editor_page.h"
#include "model/run_in_background.h"
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace quirewell {

QuirewellApp::QuirewellApp(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Quirewell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quirewell"));
    // Ties the windows to the installed desktop entry, whose icon task bars show.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quirewell.Quirewell"));
    QApplication::setWindowIcon(Icons::programIcon());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Theme::apply(app);
    _window = std::make_unique<MainWindow>();
    if (!_window->restoreWindowState()) {
        _window->resize(1200, 800);
    }
}

QuirewellApp::~QuirewellApp() {
    _window.reset();
    // Work still running would hand its document to the thread that frees documents, which
    // ends with the program's statics: it is waited for while they are all there. That thread
    // frees what it was handed when it ends, held back or not.
    backgroundPool().waitForDone();
}

void QuirewellApp::start(std::optional<QString> file) {
    _window->show();
    // The recent documents and the document (or the newest recovery draft) arrive while the
    // window is usable.
    _window->editor().start(std::move(file));
}

QString QuirewellApp::fileFromArgument(const QString& argument) {
    const QUrl url(argument);
    const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace quirewell
