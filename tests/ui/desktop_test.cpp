// What the desktop expects of the program: files handed over at start or dropped on the window,
// the window's title and remembered place, its icon, its menu keys, and what shows focus.
#include "app/quirewell_app.h"
#include "editor/outline_editor_page.h"
#include "store/outline_draft_store.h"
#include "ui/busy_layer.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/add_outline_item_dialog.h"
#include "ui/dialogs/question_dialog.h"
#include "ui/error_panel.h"
#include "ui/file_menu_button.h"
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/top_bar.h"
#include "ui/viewer/pdf_viewer.h"
#include "ui/viewer/pdf_viewport_panel.h"
#include "ui/work_area.h"

#include "settling_window.h"
#include "support/licence_notice.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/thread_pool_gate.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace quirewell {
namespace {

using testing::PdfBuilder;
using testing::runTask;

// Keeps the event loop running while it polls, so work that ends through events can finish. It
// returns as soon as the condition holds, and false after 20 seconds.
bool waitUntil(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 20000);
}

// Files are written to a temporary directory that goes with the fixture, and googletest builds a
// new fixture for each test, so no test sees the files of another.
class Desktop : public ::testing::Test {
protected:
    // Writing a name again replaces the old content. The file is closed when the function returns,
    // so its bytes are on disk before the path is used.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Always three pages, so the trees here may point at pages 1 to 3.
    QString book(const QString& name, const char* tree = "One @1\nTwo @2") {
        return write(name, PdfBuilder().addPages(3).addOutline(tree).build());
    }
    // The page count matches the one book() writes. The tree is given separately, so a draft can
    // differ from the outline in its file and the two can be told apart after loading.
    static OutlineDraft draft(const QString& path, const char* tree, const QDateTime& savedAt) {
        OutlineDraft d;
        d.savedAt = savedAt;
        d.path = path;
        d.pageCount = 3;
        d.outline = testing::parseOutline(tree);
        return d;
    }
    // Shows the window, active, as the user sees it.
    static void showActive(QWidget& window) {
        // Focus and keyboard shortcuts work in an active window only, so the tests that use them
        // wait for it here.
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Both halves are needed: before a load begins the editor is idle but has another path or
    // none, and a failed load also ends idle with the earlier path in place.
    static bool loaded(MainWindow& window, const QString& path) {
        return !window.editor().isLoading() && window.editor().documentPath() == path;
    }

    testing::TempHome home;
    QTemporaryDir dir;
};

TEST_F(Desktop, AFileGivenAtStartIsLoadedWithItsDraftAndNoOtherDraftIsRestored) {
    const QString drafted = book(QStringLiteral("drafted.pdf"));
    const QString newest = book(QStringLiteral("newest.pdf"));
    // The other draft is the newer one, which a plain start would restore.
    const QDateTime now = QDateTime::currentDateTime();
    // Saved a minute apart, so the draft of the file that is opened is clearly the older one and
    // cannot win by its age.
    runTask(OutlineDraftStore::save(draft(drafted, "Drafted @1\nTwo @2", now.addSecs(-60))));
    runTask(OutlineDraftStore::save(draft(newest, "Newest @3", now)));

    QuirewellApp app(*qApp);
    app.start(drafted);
    MainWindow& window = app.window();
    ASSERT_TRUE(waitUntil([&] { return loaded(window, drafted); }));
    // A restore, had one started, would have ended with the rest of the start's work.
    ASSERT_TRUE(testing::settle());
    OutlineEditorPage& editor = window.editor();
    EXPECT_EQ(editor.documentPath(), drafted);
    // The title "Drafted" is in the draft alone, as the file itself has "One". Seeing it proves
    // that the draft was laid over the file.
    EXPECT_EQ(testing::printOutline(editor.outline()),
              testing::canonicalOutline("Drafted @1\nTwo @2"));
    EXPECT_TRUE(editor.showDraftNotice());
    EXPECT_TRUE(editor.hasUnsavedChanges());
    // The window handle has the title as the desktop gets it, with the placeholder for the unsaved
    // mark already replaced by a star.
    EXPECT_EQ(window.windowHandle()->title(), "drafted.pdf* — Quirewell");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(Desktop, CommandLineArgumentsNameAbsoluteFiles) {
    const struct {
        QString argument;
        QString file;
    } cases[] = {
        {QStringLiteral("report.pdf"),
         QDir::current().absoluteFilePath(QStringLiteral("report.pdf"))},
        {QStringLiteral("/tmp/a/../b/report.pdf"), QStringLiteral("/tmp/b/report.pdf")},
        {QStringLiteral("file:///tmp/My%20Books/report.pdf"),
         QStringLiteral("/tmp/My Books/report.pdf")},
        {QStringLiteral("/tmp/100%.pdf"), QStringLiteral("/tmp/100%.pdf")},
    };
    // A relative name is resolved against the current directory, and ".." is folded away. Escapes
    // are decoded only in a file URL: "%20" becomes a space there, while the plain path
    // "/tmp/100%.pdf" keeps its percent sign.
    for (const auto& c : cases) {
        EXPECT_EQ(QuirewellApp::fileFromArgument(c.argument), c.file) << c.argument.toStdString();
    }
}

TEST_F(Desktop, VersionAndUsageFromTheCommandLine) {
    const struct {
        QStringList arguments;
        int exitCode;
        QString output;
        QString error;
    } cases[] = {
        {{QStringLiteral("--version")},
         0,
         QStringLiteral("Quirewell " QUIREWELL_VERSION "\n") +
             QString::fromUtf8(testing::licenceNotice),
         {}},
        {{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")},
         2,
         {},
         QStringLiteral("quirewell: one PDF at a time (try --help)\n")},
    };
    const QTemporaryDir runtime;
    for (const auto& c : cases) {
        // The real program is run as a process of its own, since its exit code and its two output
        // streams are what is checked.
        QProcess quirewell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Help and the version need no display; the window does.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           c.exitCode == 0 ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
        // With the xcb platform and no DISPLAY, Qt cannot start its graphical side. The version
        // case can thus exit with 0 only if the answer is given before that.
        environment.remove(QStringLiteral("DISPLAY"));
        // Without one, Qt says so on standard error.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        quirewell.setProcessEnvironment(environment);
        quirewell.start(QStringLiteral(QUIREWELL_COMMAND), c.arguments);
        // Without a finished process, the exit code and the output below would mean nothing, so
        // the test stops here after 30 seconds.
        ASSERT_TRUE(quirewell.waitForFinished(30000));
        EXPECT_EQ(quirewell.exitCode(), c.exitCode);
        EXPECT_EQ(QString::fromUtf8(quirewell.readAllStandardOutput()), c.output);
        // Compared as a whole, so a stray warning from a library fails the case too.
        EXPECT_EQ(QString::fromUtf8(quirewell.readAllStandardError()), c.error);
    }
}

TEST_F(Desktop, TheTitleNamesTheDocumentAndShowsItsUnsavedMark) {
    // Qt reads "[*]" in a window title as the place for the unsaved mark and a doubled "[*][*]" as
    // the literal text. A file named draft[*].pdf must therefore be set as "draft[*][*].pdf[*] —
    // Quirewell" to show its own name once and still carry the mark at the end.
    const struct {
        QString name;
        QString title;
        QString shown;
        QString shownUnsaved;
    } cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf[*] — Quirewell"),
         QStringLiteral("report.pdf — Quirewell"), QStringLiteral("report.pdf* — Quirewell")},
        // The placeholder in a file's own name is shown as it is.
        {QStringLiteral("draft[*].pdf"), QStringLiteral("draft[*][*].pdf[*] — Quirewell"),
         QStringLiteral("draft[*].pdf — Quirewell"), QStringLiteral("draft[*].pdf* — Quirewell")},
    };
    for (const auto& c : cases) {
        testing::SettlingWindow window; // an undo brings its row into view
        window.show();
        // Before a document is loaded the title is the bare program name, without a separator.
        EXPECT_EQ(window.windowHandle()->title(), "Quirewell");
        const QString path = book(c.name);
        runTask(window.editor().loadPdfFromPathOrBytes(path));
        EXPECT_EQ(window.windowTitle(), c.title);
        EXPECT_FALSE(window.editor().hasUnsavedChanges());
        EXPECT_FALSE(window.isWindowModified());
        EXPECT_EQ(window.windowHandle()->title(), c.shown);
        window.editor().updateTitle(window.editor().outline()[0], QStringLiteral("Renamed"));
        EXPECT_TRUE(window.isWindowModified());
        EXPECT_EQ(window.windowHandle()->title(), c.shownUnsaved);
        // Undone back to the file, and done again.
        window.editor().undo();
        // Going back to the state of the file must clear the mark, so it follows the comparison
        // with the saved state and not the mere fact that something was edited.
        EXPECT_EQ(window.windowHandle()->title(), c.shown);
        window.editor().redo();
        EXPECT_EQ(window.windowHandle()->title(), c.shownUnsaved);
        // Another document, unchanged, takes the mark away.
        runTask(window.editor().loadPdfFromPathOrBytes(book(QStringLiteral("other.pdf"))));
        EXPECT_EQ(window.windowHandle()->title(), "other.pdf — Quirewell");
    }
}

// Drags the URLs from outside the program onto the widget; whether the drop was taken.
bool drop(QWidget* target, const QList<QUrl>& urls) {
    // The events only point to this object, so it has to live until the last of them has been
    // handled.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // QApplication offers the enter event to the widget and then to its parents until one that
    // takes drops accepts it, and sends the move and the drop to that one. A drop on the top bar
    // can thus be handled by the window.
    QApplication::sendEvent(target, &enter);
    // A real drag that is refused on entering brings no drop, so the helper ends here as well.
    if (!enter.isAccepted()) {
        return false;
    }
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

TEST_F(Desktop, AFileDroppedOnTheWindowIsLoaded) {
    const QString first = book(QStringLiteral("first.pdf"));
    const QString second = book(QStringLiteral("second.pdf"), "Second @2");
    // Plain text under a name that is not a PDF's: it can be dropped like the others, and the
    // failure comes when it is read.
    const QString notes = write(QStringLiteral("notes.txt"), "Call the printer.\n");
    MainWindow window;
    window.resize(1100, 700);
    window.show();

    // Onto the top bar, then onto the outline list, which takes drags of its own rows.
    ASSERT_TRUE(drop(window.topBar(), {QUrl::fromLocalFile(first)}));
    ASSERT_TRUE(waitUntil([&] { return loaded(window, first); }));
    EXPECT_EQ(testing::printOutline(window.editor().outline()),
              testing::canonicalOutline("One @1\nTwo @2"));
    // The second book has another outline, so the check below cannot pass with what the first drop
    // left behind.
    ASSERT_TRUE(drop(window.outlinePanel()->list()->viewport(), {QUrl::fromLocalFile(second)}));
    ASSERT_TRUE(waitUntil([&] { return loaded(window, second); }));
    EXPECT_EQ(testing::printOutline(window.editor().outline()),
              testing::canonicalOutline("Second @2"));

    // Refused: several files, a web address, anything while a load runs.
    EXPECT_FALSE(drop(window.topBar(), {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
    // A URL that does not name a local file is refused at the drop, so no load begins.
    EXPECT_FALSE(drop(window.topBar(), {QUrl(QStringLiteral("https://example.org/a.pdf"))}));
    {
        // Holds back the thread pool and with it the load, so the state "loading" lasts long
        // enough to be tested and does not depend on how fast the file is read.
        testing::ThreadPoolGate gate;
        ASSERT_TRUE(drop(window.topBar(), {QUrl::fromLocalFile(first)}));
        EXPECT_TRUE(window.editor().isLoading());
        EXPECT_FALSE(drop(window.topBar(), {QUrl::fromLocalFile(second)}));
        // Lets the load that was held back finish. The path must be that of the first file, which
        // shows that the refused drop did not take its place.
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return loaded(window, first); }));
    }

    // What is not a PDF fails as it would from the open dialog.
    ASSERT_TRUE(drop(window.topBar(), {QUrl::fromLocalFile(notes)}));
    ASSERT_TRUE(waitUntil([&] { return window.editor().errorMessage().has_value(); }));
    EXPECT_TRUE(window.editor().errorMessage()->startsWith("Could not load notes.txt: "))
        << window.editor().errorMessage()->toStdString();
    // A failed load leaves the earlier document open.
    EXPECT_EQ(window.editor().documentPath(), first);
}

TEST_F(Desktop, TheBusyLayerSaysWhatItLoads) {
    const QString path = book(QStringLiteral("report.pdf"));
    MainWindow window;
    window.show();
    {
        // Keeps the load from finishing while the layer is examined. There is no explicit opening
        // here: the gate goes at the end of the block, and the load is waited for after it.
        testing::ThreadPoolGate gate;
        // openFile() reports whether a load was begun; the work itself goes on after it returns.
        ASSERT_TRUE(window.editor().openFile(path));
        ASSERT_TRUE(window.busyLayer()->isVisible());
        EXPECT_TRUE(window.busyLayer()->loadingText()->isVisible());
        EXPECT_EQ(window.busyLayer()->loadingText()->text(), "Loading report.pdf…");
        // The accessible name repeats the text, so a screen reader that lands on the layer hears
        // the same as is shown.
        EXPECT_EQ(window.busyLayer()->accessibleName(), "Loading report.pdf…");
        EXPECT_FALSE(window.editor().openFile(path)) << "a second load while one runs";
    }
    ASSERT_TRUE(waitUntil([&] { return loaded(window, path); }));
    EXPECT_FALSE(window.busyLayer()->isVisible());
}

TEST_F(Desktop, TheWindowComesBackWhereItWasAndTheOpenDialogWhereTheLastFileWas) {
    {
        // In a block of its own, so that the first program has closed its window and is destroyed
        // before the second reads what was remembered.
        QuirewellApp first(*qApp);
        EXPECT_EQ(first.window().size(), QSize(1200, 800)) << "nothing remembered yet";
        first.window().setGeometry(60, 50, 900, 640);
        first.window().show();
        const QString path = book(QStringLiteral("report.pdf"));
        runTask(first.window().editor().loadPdfFromPathOrBytes(path));
        EXPECT_TRUE(first.window().close());
    }
    QuirewellApp second(*qApp);
    // Read before the window is shown, so it is the remembered place and not one the desktop has
    // chosen.
    EXPECT_EQ(second.window().geometry(), QRect(60, 50, 900, 640));

    second.window().show();
    // Set up before the dialog exists, because the code after the call below is not reached while
    // the dialog is open. The timer fires from the event loop that runs meanwhile and finds the
    // dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr) << "no open dialog";
        EXPECT_EQ(files->directory().absolutePath(), QDir(dir.path()).absolutePath());
        // Ends the dialog without a file; otherwise the task below would go on waiting for an
        // answer.
        files->reject();
    });
    runTask(second.window().editor().loadPdf());
}

TEST_F(Desktop, TheViewportAndTheDividerComeBackAsTheyWere) {
    const QString path = book(QStringLiteral("report.pdf"));
    // Loads the book and waits for the viewer, if shown, to draw its first page.
    const auto open = [&](MainWindow& window) {
        window.show();
        runTask(window.editor().loadPdfFromPathOrBytes(path));
        // With the viewport hidden there is no viewer, and the wait ends at once.
        return waitUntil([&] {
            const PdfViewer* viewer = window.viewportPanel()->viewer();
            return viewer == nullptr || viewer->isPageRendered(viewer->currentPage());
        });
    };
    // Lives outside the blocks to carry the width from the first run to the second.
    int outlineWidth = 0;
    {
        QuirewellApp first(*qApp);
        MainWindow& window = first.window();
        EXPECT_FALSE(window.editor().showViewport()) << "nothing remembered yet";
        ASSERT_TRUE(open(window));
        QTest::mouseClick(window.topBar()->viewportToggle(), Qt::LeftButton);
        WorkArea* area = window.workArea();
        // The widths are compared below, which makes sense only when the panels stand next to each
        // other and not one above the other.
        ASSERT_TRUE(area->sideBySide());
        const int even = area->outlinePanel()->width();
        EXPECT_EQ(area->viewportPanel()->width(), even);

        // A splitter's handle 0 is hidden; handle 1 is the one between the first and the second
        // panel.
        QSplitterHandle* divider = area->handle(1);
        const QPoint grip = divider->rect().center();
        // The divider moves by the distance between press and move, so pulling it 200 px right
        // widens the outline by 200 and narrows the viewport by as much: 500 and 500 would become
        // 700 and 300.
        QTest::mousePress(divider, Qt::LeftButton, {}, grip);
        QTest::mouseMove(divider, grip + QPoint(200, 0));
        QTest::mouseRelease(divider, Qt::LeftButton, {}, grip + QPoint(200, 0));
        outlineWidth = area->outlinePanel()->width();
        EXPECT_EQ(outlineWidth, even + 200);
        EXPECT_EQ(area->viewportPanel()->width(), even - 200);

        // A wider window keeps the share.
        const double share = area->outlineShare(Qt::Horizontal);
        window.resize(window.width() + 300, window.height());
        QApplication::processEvents();
        EXPECT_NEAR(double(area->outlinePanel()->width()) /
                        (area->outlinePanel()->width() + area->viewportPanel()->width()),
                    share, 0.002);
        // Back to the old width before closing, so that the outline width noted above is right for
        // the second run.
        window.resize(window.width() - 300, window.height());
        EXPECT_TRUE(window.close());
    }
    {
        QuirewellApp second(*qApp);
        MainWindow& window = second.window();
        // Known before a document is open or the window is shown, so it comes from what the first
        // run stored.
        EXPECT_TRUE(window.editor().showViewport());
        ASSERT_TRUE(open(window));
        EXPECT_TRUE(window.viewportPanel()->isVisible());
        EXPECT_EQ(window.workArea()->outlinePanel()->width(), outlineWidth);
        // Hides the viewport again so that the third run can show that "hidden" is remembered too,
        // and not just "shown".
        QTest::mouseClick(window.topBar()->viewportToggle(), Qt::LeftButton);
        EXPECT_TRUE(window.close());
    }
    QuirewellApp third(*qApp);
    EXPECT_FALSE(third.window().editor().showViewport()) << "hidden when it last closed";
}

TEST_F(Desktop, AltFAndF10OpenTheFilesMenuOnItsFirstEntry) {
    MainWindow window;
    showActive(window);
    for (const QKeyCombination keys : {QKeyCombination(Qt::AltModifier, Qt::Key_F),
                                       QKeyCombination(Qt::NoModifier, Qt::Key_F10)}) {
        // Sent to the window and not to the button, so the keys have to work wherever the focus
        // is.
        QTest::keyClick(&window, keys.key(), keys.keyboardModifiers());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // An entry must be active at once, so that a user of the keyboard can press Enter or go on
        // with the arrows without first reaching into the menu.
        ASSERT_NE(menu->activeAction(), nullptr);
        EXPECT_EQ(menu->activeAction()->text(), "Load PDF");
        EXPECT_EQ(menu->actions().constLast()->text(), "About Quirewell");
        // Closed before the next key, so that the second pass cannot find the menu the first one
        // opened.
        menu->close();
    }
}

TEST_F(Desktop, ScreenReadersHearThatFilesOpensAMenu) {
    MainWindow window;
    showActive(window);
    QAccessibleInterface* files =
        QAccessible::queryAccessibleInterface(window.topBar()->filesButton());
    ASSERT_NE(files, nullptr);
    // The role and the popup state tell a screen reader that the button opens a menu; the action
    // below lets it do so without a simulated click.
    EXPECT_EQ(files->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(files->text(QAccessible::Name), "Files");
    EXPECT_TRUE(files->state().hasPopup);
    ASSERT_NE(files->actionInterface(), nullptr);
    EXPECT_TRUE(files->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::showMenuAction()));
    // Goes through the accessibility interface, and the menu must really be open afterwards, not
    // just announced.
    files->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->close();
}

TEST_F(Desktop, AboutNamesTheVersionTheLicenceAndTheLibrariesWithTheirLicences) {
    MainWindow window;
    showActive(window);
    QTest::keyClick(&window, Qt::Key_F10);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Relies on the About entry being the last of the menu, which the test of the menu keys checks
    // by its text.
    menu->actions().constLast()->trigger();
    menu->close();
    // Found among the window's children right after the trigger, so the dialog must open without
    // blocking the caller.
    auto* about = window.findChild<AboutDialog*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "About Quirewell");
    // The dialog's own focus widget, which is where the keyboard starts: Enter or Space closes the
    // dialog.
    auto* focused = qobject_cast<QPushButton*>(about->focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(), "Close");
    QStringList texts;
    // Gathers the texts of the labels so the checks below do not depend on how the dialog is laid
    // out. The list is searched for whole texts, so a name or a licence must stand in a label by
    // itself.
    for (const QLabel* label : about->findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains("Version " QUIREWELL_VERSION)) << texts.join(" | ").toStdString();
    // The notice --version prints, in one paragraph.
    EXPECT_TRUE(
        texts.contains(QString::fromUtf8(testing::licenceNotice).trimmed().replace(u'\n', u' ')))
        << texts.join(" | ").toStdString();
    const char* expected[][2] = {{"Qt", "GNU LGPL 3.0"},
                                 {"qpdf", "Apache License 2.0"},
                                 {"QCoro", "MIT License"},
                                 {"nlohmann-json", "MIT License"}};
    for (const auto& [library, licence] : expected) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(library)) &&
                    texts.contains(QString::fromUtf8(licence)))
            << library;
    }
    // The versions depend on what the program was built with, so they are taken from the dialog's
    // own list and only checked to be present and shown.
    for (const AboutDialog::Library& library : AboutDialog::libraries()) {
        EXPECT_FALSE(library.version.isEmpty()) << library.name.toStdString();
        EXPECT_TRUE(texts.contains(library.version)) << library.name.toStdString();
    }
    about->close();
}

TEST_F(Desktop, IconsAreDrawnForThePixelDensityOfTheScreen) {
    const QIcon icons[] = {Icons::icon(Icons::Kind::check, Qt::black), Icons::programIcon()};
    for (const QIcon& icon : icons) {
        for (const qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
            // Asks for 20 by 20 logical pixels. At a ratio of 1.5 the pixmap must have 30 by 30
            // real ones and carry the ratio, or it would be drawn scaled and blurred.
            const QPixmap pixmap = icon.pixmap(QSize(20, 20), ratio);
            EXPECT_EQ(pixmap.size(), QSize(20, 20) * ratio) << ratio;
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
            // Something was drawn: not every pixel is transparent.
            const QImage image = pixmap.toImage();
            // The size alone would also be right for an empty pixmap, so the search goes on until
            // the first pixel with some opacity.
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y) {
                for (int x = 0; x < image.width() && !drawn; ++x) {
                    drawn = qAlpha(image.pixel(x, y)) != 0;
                }
            }
            EXPECT_TRUE(drawn) << ratio;
        }
    }
}

// Relative luminance, from 0 for black to 1 for white. The channels are made linear before they
// are weighted, as contrast cannot be computed from the stored sRGB values directly.
double luminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, which keeps the result within 0 to 1.
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

// The pixels of the control, as the window shows it, that its focus changes by a contrast of 3:1
// at least: what a focus indicator needs to be seen. The focus comes from the other control, or
// from none. -1 when the focus does not move as asked.
int focusIndicatorArea(QWidget* control, QWidget* away) {
    QWidget* window = control->window();
    // Just the control's own rectangle, in window coordinates: an indicator drawn outside it adds
    // nothing to the area.
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    if (away != nullptr) {
        // The reason matters, as a style may draw its focus ring for the keyboard and not for the
        // mouse.
        away->setFocus(Qt::TabFocusReason);
    } else {
        control->clearFocus();
    }
    // Noted before the first picture: if the control still had the focus then, both pictures would
    // show it and the comparison would be worthless.
    const bool leftBefore = !control->hasFocus();
    // The window is grabbed and not the control, so that what lies behind or over the control is
    // in the picture as the user sees it.
    const QImage before = window->grab(place).toImage();
    control->setFocus(Qt::TabFocusReason);
    const QImage after = window->grab(place).toImage();
    // The callers ask for a positive area, so -1 fails there instead of passing for a control that
    // could not take the focus.
    if (!leftBefore || !control->hasFocus()) {
        return -1;
    }
    int area = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const double a = luminance(before.pixel(x, y));
            const double b = luminance(after.pixel(x, y));
            // Sorted, so that an indicator counts whether it is darker or lighter than what it
            // covers.
            const double dark = std::min(a, b);
            const double light = std::max(a, b);
            // On white, a pixel that drops to a luminance of 0.25 gives 1.05 / 0.30 = 3.5 and
            // counts; one that drops to 0.5 gives 1.05 / 0.55, about 1.9, and does not.
            area += (light + 0.05) / (dark + 0.05) >= 3 ? 1 : 0;
        }
    }
    return area;
}

TEST_F(Desktop, EveryButtonOfTheDialogsShowsAFocusRing) {
    const OutlineList items = testing::parseOutline("One @1\nTwo @2");
    AddOutlineItemDialog add(items, 2, nullptr);
    QuestionDialog question({QStringLiteral("Revert to saved?"),
                             QStringLiteral("Changes go."),
                             {QStringLiteral("Revert"), QStringLiteral("Cancel")},
                             1});
    AboutDialog about;
    std::set<QString> styles;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&add, &question, &about}) {
        // A widget has the focus only in an active window, so without this the area would come out
        // as -1.
        showActive(*dialog);
        QList<QAbstractButton*> buttons;
        // Buttons that are hidden, disabled or out of the tab order cannot be reached by the
        // keyboard and are left out.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled() &&
                (button->focusPolicy() & Qt::TabFocus)) {
                buttons << button;
            }
        }
        for (QAbstractButton* button : buttons) {
            // The focus comes from the first button, or from the second when the first is the one
            // under test. A lone button has no other to take it from, so its focus is simply
            // cleared.
            QAbstractButton* away =
                buttons.size() < 2 ? nullptr : buttons[button == buttons[0] ? 1 : 0];
            // As much as a line of one pixel around the button, at the least.
            EXPECT_GE(focusIndicatorArea(button, away), 2 * (button->width() + button->height()))
                << dialog->windowTitle().toStdString() << ": " << button->objectName().toStdString()
                << " " << button->text().toStdString();
            // Collected once each and compared at the end, so the test also fails if a kind of
            // button no longer turns up in these dialogs.
            styles.insert(button->objectName());
        }
        dialog->close();
    }
    // Filled, text and icon buttons, and those of a button box and the placement control.
    EXPECT_EQ(styles, (std::set<QString>{"filledButton", "textButton", "iconButton", ""}));
}

TEST_F(Desktop, EveryControlShowsWhenItHasTheFocus) {
    // The nested entry gives the outline a row that can be expanded, and with it one more control
    // to look at.
    const QString path = book(QStringLiteral("report.pdf"), "One @1\n  Inner @2\nTwo @3");
    MainWindow window;
    window.resize(1100, 700);
    showActive(window);
    runTask(window.editor().loadPdfFromPathOrBytes(path));
    // The four steps from here put the inner row, the viewport and the error panel on screen, so
    // that their controls are found below.
    window.editor().toggleExpanded(window.editor().outline()[0]);
    window.editor().toggleViewport();
    window.editor().showError(QStringLiteral("Could not save draft: disk full"));
    // The viewer shows its first page, drawn off the interface thread.
    ASSERT_TRUE(waitUntil([&] {
        const PdfViewer* viewer = window.viewportPanel()->viewer();
        // The page must be drawn before the pictures are taken. One that appeared between the two
        // would count as a change made by the focus.
        return viewer != nullptr && viewer->isPageRendered(viewer->currentPage());
    }));

    QWidget* away = window.topBar()->filesButton();
    int checked = 0;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // The Files button is passed over because the focus comes from it; it has a check of its
        // own after the loop.
        if (!control->isVisible() || !control->isEnabled() ||
            !(control->focusPolicy() & Qt::TabFocus) || control == away) {
            continue;
        }
        // As much as a line of one pixel around the control, at the least.
        EXPECT_GE(focusIndicatorArea(control, away), 2 * (control->width() + control->height()))
            << control->metaObject()->className() << " " << control->objectName().toStdString()
            << " " << control->accessibleName().toStdString();
        ++checked;
    }
    // The Files button itself, against another control.
    EXPECT_GE(focusIndicatorArea(away, window.topBar()->viewportToggle()),
              2 * (away->width() + away->height()));
    // Keeps the test from passing on a window in which hardly a control was visible and the loop
    // had little to check.
    EXPECT_GE(checked, 10) << "the toggles, the outline's header and rows, the viewer, the error";
}

} // namespace
} // namespace quirewell
