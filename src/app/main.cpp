#include "app/quirewell_app.h"

#include "build_info.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Past a file-size limit a save fails with "File too large" instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quirewell"));
    QApplication::setApplicationVersion(QString::fromLatin1(quirewell::buildInfo::version));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Edits the bookmarks (the table of contents) of PDF documents."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The PDF to open."),
                                  QStringLiteral("[FILE.pdf]"));
    options.process(application);
    const QStringList files = options.positionalArguments();
    if (files.size() > 1) {
        std::fputs("quirewell: one PDF at a time (try --help)\n", stderr);
        return 2;
    }

    quirewell::QuirewellApp app(application);
    app.start(files.isEmpty() ? std::nullopt
                              : std::optional(quirewell::QuirewellApp::fileFromArgument(files[0])));
    return QApplication::exec();
}
