#include <QTemporaryDir>

#ifdef QUIREWELL_TEST_GUI
#include "ui/theme.h"

#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

// Leaks of libraries we do not build, each a fixed amount per process. poppler keeps what
// fontconfig told it of the fonts a PDF does not embed. Qt PDF 6.4 keeps the reader's loading
// state until it closes a loaded document, so a document that fails to load (damaged, or
// encrypted) leaves a few kilobytes behind for good; its getAllText leaves a page without text
// open (the program reads each page's text once).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
#ifdef QUIREWELL_TEST_GUI
           "leak:QPdfDocumentPrivate::initiateAsyncLoadWithTotalSizeKnown\n"
           "leak:QPdfDocumentPrivate::tryLoadDocument\n"
           "leak:QPdfDocument::getAllText\n"
#endif
        ;
}

// Each suite runs with a HOME of its own, so nothing it does can reach the user's documents, and
// on the offscreen platform, so widget suites need no display.
int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 2;
    }
    const QByteArray path = home.path().toLocal8Bit();
    setenv("HOME", path.constData(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (path + "/.local/share").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef QUIREWELL_TEST_GUI
    QApplication app(argc, argv);
    quirewell::Theme::apply(app);
#else
    QCoreApplication app(argc, argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
