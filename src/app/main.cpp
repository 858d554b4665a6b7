#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quirewell"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Quirewell"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xF7, 0xF7, 0xF4));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}
