/*
 * Starts the desktop program, or prints its help or version and ends. The arguments are searched
 * by hand first: a text-only request is served by a QCoreApplication, which needs no display;
 * otherwise a QApplication is made and the parser is set up and run on that. After parsing, at
 * most one file name goes to QuirewellApp, which shows the window before the event loop takes
 * over. Exit status 2 means that more than one file was named.
 */
#include "app/quirewell_app.h"

#include "build_info.h"
#include "model/memory_arenas.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// Qt's own version option prints the version alone; ours adds the licence.
QCommandLineOption versionOption() {
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QStringLiteral("Displays version information."));
}

bool printedVersion(const QCommandLineParser& options) {
    // A fresh option object will do, because the parser looks it up by its names.
    if (!options.isSet(versionOption())) {
        return false;
    }
    std::printf("Quirewell %s\n%s", quirewell::buildInfo::version,
                quirewell::buildInfo::licenceNotice);
    return true;
}

void describe(QCommandLineParser& options) {
    QCoreApplication::setApplicationName(QStringLiteral("Quirewell"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(quirewell::buildInfo::version));
    options.setApplicationDescription(
        QStringLiteral("Edits the bookmarks (the table of contents) of PDF documents."));
    options.addHelpOption();
    options.addOption(versionOption());
    options.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The PDF to open."),
                                  QStringLiteral("[FILE.pdf]"));
}

// Help and the version are text only: they need no display, which the window would.
bool asksForTextOnly(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        // Whole arguments are compared, so joined short options such as -vh are not caught here
        // and take the way that needs a display.
        for (const char* option : {"-h", "--help", "--help-all", "-?", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    quirewell::MemoryArenas::useOne();
    // Past a file-size limit a save fails with "File too large" instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QCommandLineParser options;
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication text(argc, argv);
        describe(options);
        options.process(text); // prints help and exits
        printedVersion(options);
        return 0;
    }
    QApplication application(argc, argv);
    describe(options);
    options.process(application);
    // process() has already ended the program for help or an unknown option; the version option is
    // left to this code.
    if (printedVersion(options)) {
        return 0;
    }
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
