#pragma once

#include <QString>

#include <memory>
#include <optional>

class QApplication;

namespace quirewell {

class MainWindow;

// The application: its names and icon, the English (United States) locale, the one light
// theme, and the one window, in the size and place it last had.
class QuirewellApp {
public:
    explicit QuirewellApp(QApplication& app);
    ~QuirewellApp();

    MainWindow& window() { return *_window; }

    // Shows the window and starts the editor, with the file given on the command line.
    void start(std::optional<QString> file);

    // The file named by a command-line argument, a path or a file: URL, made absolute.
    static QString fileFromArgument(const QString& argument);

private:
    std::unique_ptr<MainWindow> _window;
};

} // namespace quirewell
