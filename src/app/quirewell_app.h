#pragma once

#include <memory>

class QApplication;

namespace quirewell {

class MainWindow;

// The application: its title, the English (United States) locale, the one light theme, and
// the one window.
class QuirewellApp {
public:
    explicit QuirewellApp(QApplication& app);
    ~QuirewellApp();

    MainWindow& window() { return *_window; }

private:
    std::unique_ptr<MainWindow> _window;
};

} // namespace quirewell
