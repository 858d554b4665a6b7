#include "app/quirewell_app.h"

#include "ui/main_window.h"
#include "ui/theme.h"

#include <QApplication>
#include <QLocale>

namespace quirewell {

QuirewellApp::QuirewellApp(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Quirewell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quirewell"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Theme::apply(app);
    _window = std::make_unique<MainWindow>();
    _window->resize(1200, 800);
}

QuirewellApp::~QuirewellApp() = default;

} // namespace quirewell
