/*
 * Opens the Files menu of a shown window and checks its section of recently loaded documents: what
 * it lists, in what order, how it is indented and what choosing an entry does. A test writes small
 * PDFs, loads them through the editor so that they are recorded, then opens the menu and reads its
 * actions back as plain values. Loading comes before opening, and the menu is opened again after
 * each choice, since the list has changed by then. Indents are measured on a picture of the menu,
 * as the action texts do not hold them.
 */
#include "store/recent_documents_store.h"
#include "ui/error_panel.h"
#include "ui/file_menu_button.h"
#include "ui/main_window.h"
#include "ui/top_bar.h"

#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::PdfBuilder;
using testing::runTask;

// One entry of the menu as the user sees it.
struct Shown {
    // "---" for a separator, otherwise the action's raw text, in which a literal ampersand is
    // doubled.
    QString text;
    bool enabled;
    QString toolTip;
};

// The real window with real files loaded from disk, which the editor records as it loads them.
class RecentMenu : public ::testing::Test {
protected:
    // Key clicks, popups and grabbed pictures need a window on screen. A constructor cannot use
    // ASSERT, so a failed wait is recorded and the test goes on.
    RecentMenu() {
        window.resize(1100, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    OutlineEditorPage& editor() { return window.editor(); }

    // The file is closed, and so flushed, when the function returns, before a caller loads it.
    QString write(const QString& name, int pages = 2) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(PdfBuilder().addPages(pages).addOutline("Start @1").build());
        return path;
    }

    // Loads each file in turn, each opened later than the one before.
    void loadInTurn(const std::vector<QString>& paths) {
        for (const QString& path : paths) {
            runTask(editor().loadPdfFromPathOrBytes(path));
            ASSERT_EQ(editor().documentPath(), path);
            ASSERT_FALSE(editor().recentDocuments().empty());
            const QDateTime opened = editor().recentDocuments().front().lastOpenedAt;
            // Two files opened within one tick of the clock would have equal times and no certain
            // order, so the clock must pass this one's time before the next load.
            ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentDateTime() > opened; }));
        }
    }

    // Gives null when no menu has come up by the time the key click returns; callers assert on
    // that.
    QMenu* openFilesMenu() {
        FileMenuButton* files = window.topBar()->filesButton();
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Space);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // The entries between the fixed ones (the last "Recovery drafts set aside…") and the closing
    // "---", "Keyboard shortcuts", "About Quirewell".
    static std::vector<Shown> recentSection(QMenu* menu) {
        std::vector<Shown> shown;
        const auto actions = menu->actions();
        EXPECT_EQ(actions.back()->text(), "About Quirewell");
        qsizetype first = 0;
        while (first < actions.size() && actions[first]->text() != "Recovery drafts set aside…") {
            ++first;
        }
        // The last three actions are the closing ones. The index is signed, so a short menu gives
        // a negative bound and no entries.
        for (qsizetype i = first + 1; i < actions.size() - 3; ++i) {
            QAction* a = actions[i];
            shown.push_back({a->isSeparator() ? QStringLiteral("---") : a->text(),
                             !a->isSeparator() && a->isEnabled(),
                             a->isSeparator() || !a->isEnabled() ? QString() : a->toolTip()});
        }
        return shown;
    }

    // Matches the raw action text exactly, so a name with an ampersand must be given with it
    // doubled.
    static QAction* entry(QMenu* menu, const QString& text) {
        for (QAction* a : menu->actions()) {
            if (a->text() == text) {
                return a;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }

    // Where the entry's text begins: the first column, from the left, that differs clearly from
    // the entry's background.
    static int inkStart(const QImage& image, const QRect& entry) {
        // Sampled near the right edge at mid-height, which has to be free of text.
        const QColor background = image.pixelColor(entry.right() - 2, entry.center().y());
        for (int x = entry.left(); x < entry.right(); ++x) {
            for (int y = entry.top(); y <= entry.bottom(); ++y) {
                // A gray difference over 100 of 255 passes over faint smoothing at the edge of a
                // letter: on a background of 240, a pixel counts from 139 down.
                if (std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 100) {
                    return x;
                }
            }
        }
        return -1;
    }

    // The condition may hold before the load has ended, so both are waited for. A failed ASSERT
    // leaves this helper but not the test that called it.
    void chooseAndWait(const QString& text, const std::function<bool()>& done) {
        QMenu* menu = openFilesMenu();
        ASSERT_NE(menu, nullptr);
        QAction* a = entry(menu, text);
        ASSERT_NE(a, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return done() && !editor().isLoading(); }));
    }

    // Declared before the window, so it exists when the window is built and outlives it: members
    // are destroyed in reverse order.
    testing::TempHome home;
    QTemporaryDir dir;
    MainWindow window;
};

TEST_F(RecentMenu, NoSectionWithoutRecentDocuments) {
    runTask(editor().loadPdfFromPathOrBytes(std::nullopt, PdfBuilder().addPages(1).build(),
                                            QStringLiteral("attachment.pdf")));
    ASSERT_TRUE(editor().recentDocuments().empty()) << "a file without a path is not recorded";
    QMenu* menu = openFilesMenu();
    ASSERT_NE(menu, nullptr);
    // The separator and the header have to be absent too, not just the file names.
    EXPECT_TRUE(recentSection(menu).empty());
    menu->close();
}

TEST_F(RecentMenu, GroupsWithIndentedChildren) {
    const QString longName =
        QStringLiteral("Report-") + QString("very-long-").repeated(12) + QStringLiteral("end.pdf");
    const QString report = write(QStringLiteral("Report.pdf"));
    const QString notes = write(QStringLiteral("Notes.pdf"));
    const QString outlined = write(QStringLiteral("Report-outlined.pdf"));
    const QString longOne = write(longName);
    const QString ampersand = write(QStringLiteral("Q&A.pdf"));
    // Newest first this gives Q&A, the long name, Report-outlined, Notes, Report. Names that begin
    // with "Report-" go under Report.pdf, and the group stands where its newest member, the long
    // name, would: after Q&A and before Notes, although Report.pdf itself is the oldest.
    loadInTurn({report, notes, outlined, longOne, ampersand});

    QMenu* menu = openFilesMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->toolTipsVisible());
    const std::vector<Shown> section = recentSection(menu);
    ASSERT_EQ(section.size(), 7U);
    // Taken from the menu itself, so the table below tests this row's tooltip and state; its text
    // is checked on its own afterwards.
    const QString elided = section[4].text;
    const std::vector<Shown> expected = {
        {"---", false, ""},
        {"Recently Loaded Documents", false, ""},
        {"Q&&A.pdf", true, ampersand}, // shown as Q&A.pdf, not with a shortcut letter A
        {"Report.pdf", true, report},
        {elided, true, longOne},
        {"Report-outlined.pdf", true, outlined},
        {"Notes.pdf", true, notes},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(section[i].text, expected[i].text) << i;
        EXPECT_EQ(section[i].enabled, expected[i].enabled) << i;
        EXPECT_EQ(section[i].toolTip, expected[i].toolTip) << i;
    }
    // The long name is cut in its middle, to a width that fits the menu.
    EXPECT_TRUE(elided.startsWith(QStringLiteral("Report-very-long-"))) << elided.toStdString();
    EXPECT_TRUE(elided.endsWith(QStringLiteral("-end.pdf"))) << elided.toStdString();
    EXPECT_TRUE(elided.contains(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(menu->font()).horizontalAdvance(elided),
              FileMenuButton::recentNameWidth);

    // Children stand 18 px in from their parents.
    const QImage image = menu->grab().toImage();
    const auto start = [&](const char* text) {
        return inkStart(image, menu->actionGeometry(entry(menu, text)));
    };
    const int parent = start("Report.pdf");
    // Also rules out the -1 that means no text was found.
    ASSERT_GT(parent, 0);
    // Both names begin with the same letter, so the blank space before its first stroke cancels
    // out and the difference is the indent alone.
    EXPECT_EQ(start("Report-outlined.pdf") - parent, FileMenuButton::childIndent);
    EXPECT_EQ(inkStart(image, menu->actionGeometry(entry(menu, elided))) - parent,
              FileMenuButton::childIndent);

    // The header is skipped by the keyboard.
    for (int i = 0; i < 13; ++i) {
        // The 13th press has to land on the first file. If the header took a stop, the selection
        // would still be on it. A new entry above that the keyboard stops at changes this count.
        QTest::keyClick(menu, Qt::Key_Down);
    }
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), "Q&&A.pdf");
    menu->close();
}

TEST_F(RecentMenu, ChoosingAnEntryOpensIt) {
    // The page counts differ, so the count checked below tells which file is open.
    const QString report = write(QStringLiteral("Report.pdf"), 3);
    const QString notes = write(QStringLiteral("Notes.pdf"), 4);
    loadInTurn({report, notes});

    chooseAndWait(QStringLiteral("Report.pdf"), [&] { return editor().documentPath() == report; });
    EXPECT_EQ(editor().pageCount(), 3);
    EXPECT_FALSE(editor().errorMessage().has_value());
    EXPECT_EQ(editor().recentDocuments().front().path, report) << "moved to the front";
    QMenu* menu = openFilesMenu();
    ASSERT_NE(menu, nullptr);
    // Index 2 is the first file, after the separator and the header.
    EXPECT_EQ(recentSection(menu)[2].text, "Report.pdf");
    menu->close();

    // A file gone since: reported, and no longer offered.
    ASSERT_TRUE(QFile::remove(notes));
    chooseAndWait(QStringLiteral("Notes.pdf"), [&] { return editor().errorMessage().has_value(); });
    EXPECT_EQ(editor().errorMessage(), QStringLiteral("Recent PDF no longer exists: ") + notes);
    EXPECT_EQ(window.errorPanel()->message(), *editor().errorMessage());
    // The failed choice leaves the open document in place.
    EXPECT_EQ(editor().documentPath(), report);
    menu = openFilesMenu();
    ASSERT_NE(menu, nullptr);
    const auto section = recentSection(menu);
    // Separator, header and the one file left.
    ASSERT_EQ(section.size(), 3U);
    EXPECT_EQ(section[2].text, "Report.pdf");
    menu->close();
}

} // namespace
} // namespace quirewell
