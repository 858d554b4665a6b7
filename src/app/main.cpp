#include "app/quirewell_app.h"
#include "ui/main_window.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quirewell::QuirewellApp app(application);
    app.window().show();
    return QApplication::exec();
}
