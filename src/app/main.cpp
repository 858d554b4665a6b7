#include "app/quirewell_app.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quirewell::QuirewellApp app(application);
    app.window().show();
    // The recent documents and the newest recovery draft arrive while the window is usable.
    app.window().editor().start();
    return QApplication::exec();
}
