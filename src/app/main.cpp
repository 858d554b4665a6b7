#include "app/quirewell_app.h"
#include "ui/main_window.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[]) {
    // Past a file-size limit a save fails with "File too large" instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    quirewell::QuirewellApp app(application);
    app.window().show();
    // The recent documents and the newest recovery draft arrive while the window is usable.
    app.window().editor().start();
    return QApplication::exec();
}
