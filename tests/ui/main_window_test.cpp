/*
 * Drives a whole main window through simulated clicks and keys and through its editor page, then
 * reads the outcome back from the widgets and from the editor. The window's parts share the state
 * of that editor page, so a change made there shows in the top bar, panels, menu, message bar and
 * busy layer. Loading and saving are tasks: a test either runs one to its end, or first shuts a
 * gate on the thread pool to look at the window while the work is under way. Answers to modal
 * dialogs have to be arranged before the call that opens the dialog, because the test then waits
 * inside that call or hands control to the event loop.
 */
#include "ui/busy_layer.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/dialogs/unsaved_changes_dialog.h"
#include "ui/draft_notice_panel.h"
#include "ui/error_panel.h"
#include "ui/main_window.h"
#include "ui/message_bar.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"
#include "ui/save_progress_card.h"
#include "ui/top_bar.h"
#include "ui/viewer/pdf_viewer.h"
#include "ui/viewer/pdf_viewport_panel.h"
#include "ui/work_area.h"

#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/thread_pool_gate.h"
#include "window_files.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::PdfBuilder;
using testing::runTask;
using testing::Target;

// Gives each test a window of its own, already on screen, with no document loaded. Tests that need
// one call loadBook() or load their own bytes.
class Window : public ::testing::Test {
protected:
    // Geometry, visibility and childAt() checks need a window that is really laid out, hence the
    // wait for exposure. The check is an EXPECT because the ASSERT macros return from the
    // function, which a constructor does not permit.
    Window() {
        window.resize(1100, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    OutlineEditorPage& editor() { return window.editor(); }

    // Loads three pages with two outline items from memory. With std::nullopt as the path the
    // document belongs to no file, which is why "Revert to saved" stays greyed after this call.
    // The name is given with folders so that the top bar can be seen to show just "Book.pdf".
    void loadBook() {
        PdfBuilder pdf;
        pdf.addPages(3).addOutline({{"One", Target::dest(0), {}}, {"Two", Target::dest(2), {}}});
        runTask(editor().loadPdfFromPathOrBytes(std::nullopt, pdf.build(),
                                                QStringLiteral("C:/docs/Book.pdf")));
    }

    // The Files menu, opened from the keyboard.
    QMenu* openFilesMenu() {
        // Space goes to the button as it would from a user, so a greyed button opens nothing and
        // the result is null. Callers check for that before they use the menu, and one test relies
        // on it.
        FileMenuButton* files = window.topBar()->filesButton();
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Space);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Declared before the window on purpose: members are built in order and destroyed in reverse,
    // so the temporary home is in place before the window starts and outlasts it. Swapping the two
    // would let the window run outside it.
    testing::TempHome home;
    MainWindow window;
};

TEST_F(Window, TopBarBeforeAndAfterLoading) {
    TopBar* bar = window.topBar();
    EXPECT_EQ(bar->documentName(), "No PDF loaded");
    EXPECT_FALSE(bar->viewportToggle()->isEnabled());
    EXPECT_TRUE(bar->filesButton()->isEnabled());
    EXPECT_EQ(bar->filesButton()->text(), "Files");
    EXPECT_EQ(bar->filesButton()->toolTip(), "Files");

    loadBook();
    EXPECT_EQ(bar->documentName(), "Book.pdf");
    QToolButton* toggle = bar->viewportToggle();
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(toggle->toolTip(), "Show PDF viewport");
    EXPECT_EQ(toggle->accessibleName(), "Show PDF viewport");
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The click has to reach the editor's state as well as the button, whose tool tip now names
    // the opposite action. Showing the viewport is a matter of view, so the document must stay
    // without unsaved changes.
    EXPECT_TRUE(editor().showViewport());
    EXPECT_EQ(toggle->toolTip(), "Hide PDF viewport");
    EXPECT_FALSE(editor().hasUnsavedChanges());
    EXPECT_EQ(window.messageBar()->current(), "Loaded Book.pdf");
}

TEST_F(Window, TheViewportToggleLooksUnlikeTheChangesToggle) {
    loadBook();
    TopBar* bar = window.topBar();
    // Renders the icon to pixels, so that the comparison is of what the user sees and not of icon
    // objects, which could differ and still look the same.
    const auto image = [](const QAbstractButton* button) {
        return button->icon().pixmap(22, 22).toImage();
    };
    std::vector<std::pair<const char*, QImage>> seen;
    // Each round takes both pictures before it flips both toggles, so four images come out in the
    // order changes, viewport, changes, viewport. The second flip puts the editor back as it was.
    for (const char* state : {"hidden", "shown"}) {
        seen.emplace_back(state, image(bar->changesToggle()));
        seen.emplace_back(state, image(bar->viewportToggle()));
        editor().toggleShowChanges();
        editor().toggleViewport();
    }
    // Each toggle tells its two states apart, and neither looks like the other in any state.
    for (std::size_t a = 0; a < seen.size(); ++a) {
        // Four images make six pairs. Starting b at a + 1 keeps an image from being compared with
        // itself. In the message an odd index is the viewport toggle and an even one the changes
        // toggle, so the order of the two emplace_back calls above must hold.
        for (std::size_t b = a + 1; b < seen.size(); ++b) {
            EXPECT_TRUE(seen[a].second != seen[b].second)
                << (a % 2 ? "viewport " : "changes ") << seen[a].first << " looks like "
                << (b % 2 ? "viewport " : "changes ") << seen[b].first;
        }
    }
}

TEST_F(Window, ErrorPanelCopyAndDismiss) {
    EXPECT_FALSE(window.errorPanel()->isVisible());
    editor().showError(QStringLiteral("Could not load notes.pdf: the file is not a PDF"));
    ASSERT_TRUE(window.errorPanel()->isVisible());
    EXPECT_EQ(window.errorPanel()->message(), "Could not load notes.pdf: the file is not a PDF");
    EXPECT_EQ(window.errorPanel()->copyButton()->toolTip(), "Copy error");

    QTest::mouseClick(window.errorPanel()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Could not load notes.pdf: the file is not a PDF");
    // Copying also closes the panel, and the message bar confirms it. The second error below is
    // therefore a fresh showing of the panel, not a leftover.
    EXPECT_FALSE(window.errorPanel()->isVisible());
    EXPECT_EQ(window.messageBar()->current(), "Copied error");

    editor().showError(QStringLiteral("Second"));
    QTest::mouseClick(window.errorPanel()->dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(window.errorPanel()->isVisible());
    EXPECT_FALSE(editor().errorMessage().has_value());
    // Dismissing is silent: unlike copying, it must put no message in the queue.
    EXPECT_EQ(window.messageBar()->waiting(), 0U);
}

TEST_F(Window, ScreenReadersKnowWhatEachPartIs) {
    const std::pair<QWidget*, QAccessible::Role> parts[] = {
        {&window, QAccessible::Window},
        {window.outlinePanel(), QAccessible::Pane},
        {window.viewportPanel(), QAccessible::Pane},
        {window.errorPanel(), QAccessible::AlertMessage},
        {window.draftNotice(), QAccessible::AlertMessage},
        {window.workArea()->handle(1), QAccessible::Separator},
    };
    for (const auto& [widget, role] : parts) {
        const QAccessibleInterface* part = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->role(), role) << widget->metaObject()->className();
    }
}

TEST_F(Window, PanelsSideBySideFrom920Pixels) {
    loadBook();
    editor().toggleViewport();
    // The two widths lie on either side of the switch: 919 stacks the panels and 920 sets them
    // side by side. The order matters too, since the window is left at 920 for the last check.
    for (const int width : {919, 920}) {
        window.resize(width, 700);
        // Lets the resize reach the layout before geometry is read.
        QApplication::processEvents();
        WorkArea* area = window.workArea();
        ASSERT_EQ(area->width(), width);
        const QRect outline = area->outlinePanel()->geometry();
        const QRect viewport = area->viewportPanel()->geometry();
        ASSERT_TRUE(area->viewportPanel()->isVisible());
        EXPECT_EQ(outline.topLeft(), QPoint(16, 16));
        if (width == 920) {
            // QRect::right() is left + width - 1, so the gap needs a further - 1. With 16 pixels
            // at both edges and between the panels, a width of 920 leaves 872, or 436 for each
            // panel.
            EXPECT_EQ(viewport.left() - outline.right() - 1, 16) << "side by side";
            EXPECT_EQ(viewport.top(), outline.top());
            EXPECT_EQ(viewport.width(), outline.width());
            // The last pixel column inside the 16 pixel margin: 920 - 16 - 1 = 903, written as
            // width - 17.
            EXPECT_EQ(viewport.right(), width - 17) << "the panels fill the room";
        } else {
            EXPECT_EQ(viewport.top() - outline.bottom() - 1, 16) << "stacked";
            EXPECT_EQ(viewport.left(), outline.left());
            // Equal but for the odd pixel, which one of them takes.
            EXPECT_LE(std::abs(viewport.height() - outline.height()), 1);
            EXPECT_EQ(viewport.bottom(), area->height() - 17) << "the panels fill the room";
            // Stacked, a panel takes the full width less both margins: 919 - 32 = 887.
            EXPECT_EQ(viewport.width(), width - 32);
        }
    }
    editor().toggleViewport();
    EXPECT_FALSE(window.workArea()->viewportPanel()->isVisible());
    // With the viewport hidden again the outline takes the whole row: 920 - 32 = 888.
    EXPECT_EQ(window.workArea()->outlinePanel()->width(), 920 - 32);
}

TEST_F(Window, AMessageLeavesTheLastRowInSightAndWithinReach) {
    std::string tree;
    // Thirty items are more than the list can show at once, so the last row is reached by
    // scrolling and ends up at the bottom, where the message bar appears.
    for (int i = 1; i <= 30; ++i) {
        tree += "Item " + std::to_string(i) + " @" + std::to_string(i) + "\n";
    }
    runTask(editor().loadPdfFromPathOrBytes(
        std::nullopt, PdfBuilder().addPages(30).addOutline(tree).build(), QStringLiteral("a.pdf")));
    OutlineListView* list = window.outlinePanel()->list();
    MessageBar* bar = window.messageBar();
    // The bar, the list and a row's controls have different parents. Their rectangles can be
    // compared only once they are all in window coordinates.
    const auto onWindow = [&](const QWidget* widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    // The outline alone, then beside the viewport, where the bar stands over the rows' buttons.
    for (const bool viewport : {false, true}) {
        if (viewport) {
            editor().toggleViewport();
        }
        // The scroll is done before the message is shown, so the list itself has to keep its last
        // row clear of the bar when the bar appears.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        window.showMessage(QStringLiteral("Saved a-rather-long-name-for-a-file.pdf"));
        ASSERT_TRUE(bar->isVisible()) << viewport;
        ASSERT_TRUE(onWindow(bar).intersects(onWindow(list))) << "the bar stands over the list";
        OutlineRow* last = list->rowFor(editor().outline().back());
        ASSERT_NE(last, nullptr);
        int controls = 0;
        for (QWidget* control : last->findChildren<QWidget*>()) {
            // Picks the controls a user can click into: visible ones whose focus policy includes
            // Qt::ClickFocus, which Qt::StrongFocus also contains. Labels and plain containers
            // without that policy are passed over.
            if (!control->isVisible() || !(control->focusPolicy() & Qt::ClickFocus)) {
                continue;
            }
            const QRect place = onWindow(control);
            EXPECT_TRUE(onWindow(list->viewport()).contains(place)) << viewport;
            EXPECT_FALSE(place.intersects(onWindow(bar))) << viewport;
            // childAt() gives the deepest widget at the point, which may be a child inside the
            // control. That is why a descendant counts as a hit as well as the control itself.
            const QWidget* hit = window.childAt(
                window.mapFromGlobal(control->mapToGlobal(control->rect().center())));
            EXPECT_TRUE(hit == control || control->isAncestorOf(hit)) << viewport;
            ++controls;
        }
        // Guards the loop above: had the filter let nothing through, its checks would all have
        // passed without testing anything.
        EXPECT_EQ(controls, 6) << "the title and page fields and four buttons";
    }
    // Once the messages have gone, the list has its room back.
    bar->hide();
    // The room kept free for the bar is taken out of the list's viewport, so equal heights show
    // that it has been given back.
    EXPECT_EQ(list->viewport()->height(), list->height());
}

TEST_F(Window, ViewportStaysHiddenWithoutADocument) {
    // The toggle may be called with no document, but the panel must not appear, as there is
    // nothing for it to show.
    editor().toggleViewport();
    EXPECT_FALSE(window.workArea()->viewportPanel()->isVisible());
}

TEST_F(Window, BusyLayerSwallowsClicks) {
    editor().showError(QStringLiteral("Still here"));
    QToolButton* dismiss = window.errorPanel()->dismissButton();
    // Taken in window coordinates while the button can still be reached, so that the same spot can
    // be clicked during the load and after it.
    const QPoint where = dismiss->mapTo(&window, dismiss->rect().center());
    // Holds the load on the thread pool. Without it the short bytes could be rejected before the
    // busy state was looked at.
    testing::ThreadPoolGate gate;
    // The call itself already runs the task up to its first wait, so isLoading() is true on the
    // next line although nothing has driven the task yet.
    auto loading = editor().loadPdfFromPathOrBytes(std::nullopt, QByteArray("not a PDF"),
                                                   QStringLiteral("notes.pdf"));
    ASSERT_TRUE(editor().isLoading());
    ASSERT_TRUE(window.busyLayer()->isVisible());
    EXPECT_TRUE(window.busyLayer()->spinner()->isVisible());
    EXPECT_FALSE(window.busyLayer()->card()->isVisible());
    EXPECT_EQ(window.busyLayer()->geometry(), window.body()->rect());
    EXPECT_FALSE(window.topBar()->filesButton()->isEnabled());

    // A real click at the button's place on screen lands on the layer.
    QTest::mouseClick(window.childAt(where), Qt::LeftButton, {},
                      window.childAt(where)->mapFrom(&window, where));
    // The click went to whichever widget is topmost at that spot, as a real one would. That is the
    // layer, so the error below it stays: neither the click nor the start of the load cleared it.
    EXPECT_EQ(window.childAt(where), window.busyLayer());
    EXPECT_EQ(editor().errorMessage(), "Still here");

    gate.open();
    runTask(std::move(loading));
    EXPECT_FALSE(window.busyLayer()->isVisible());
    // The failed load puts its own error in place of the old one. With the layer gone, the same
    // click now reaches the dismiss button and clears it.
    EXPECT_EQ(editor().errorMessage(), "Could not load notes.pdf: the file is not a PDF");
    QTest::mouseClick(window.childAt(where), Qt::LeftButton, {},
                      window.childAt(where)->mapFrom(&window, where));
    EXPECT_FALSE(editor().errorMessage().has_value());
}

TEST_F(Window, SaveCardAndProgressLine) {
    loadBook();
    QTemporaryDir dir;
    const QString target = dir.filePath("saved.pdf");
    // Arranged before savePdf(), which asks for the target as soon as it runs.
    testing::answerSaveDialog(target);
    testing::ThreadPoolGate gate;
    // Runs until it waits for the window to draw the busy layer; the write waits at the gate.
    auto saving = editor().savePdf();
    ASSERT_TRUE(editor().isSaving());
    EXPECT_FALSE(window.busyLayer()->spinner()->isVisible());
    SaveProgressCard* card = window.busyLayer()->card();
    ASSERT_TRUE(card->isVisible());
    EXPECT_EQ(card->label(), "Preparing PDF");
    EXPECT_EQ(card->percentage(), "8%");
    // The bar has ten steps to a percent: 80 stands for the 8% in the label. The thin line at the
    // top uses the same scale and must show the same value.
    EXPECT_EQ(card->barValue(), 80);
    QProgressBar* line = window.progressLine();
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->geometry().top(), 0);
    EXPECT_EQ(line->width(), window.body()->width());
    EXPECT_EQ(line->value(), 80);
    // A point 10 pixels along the line and one down, inside it even though it is thin. The layer
    // has to be the widget found there, so the line takes no clicks during a save.
    const QPoint onLine = line->mapTo(&window, QPoint(10, 1));
    EXPECT_EQ(window.childAt(onLine), window.busyLayer()) << "the line runs beneath the layer";

    gate.open();
    EXPECT_TRUE(runTask(std::move(saving)));
    EXPECT_FALSE(card->isVisible());
    EXPECT_FALSE(line->isVisible());
    // The document had no path before, so saving is what gives it one.
    EXPECT_EQ(editor().documentPath(), target);
}

TEST_F(Window, FilesMenuEntries) {
    // A copy of what an entry showed when it was read. The actions may change with the editor's
    // state, so the list is taken anew each time the menu is opened.
    struct Entry {
        QString text;
        bool enabled;
        bool checkable;
        bool checked;
    };
    auto entries = [](QMenu* menu) {
        std::vector<Entry> list;
        for (QAction* action : menu->actions()) {
            list.push_back({action->isSeparator() ? QStringLiteral("---") : action->text(),
                            action->isEnabled(), action->isCheckable(), action->isChecked()});
        }
        return list;
    };
    QMenu* menu = openFilesMenu();
    ASSERT_NE(menu, nullptr);
    auto list = entries(menu);
    // The checks below go by position, so the count is asserted first: a shorter menu stops the
    // test here and does not read past the end. Adding or moving an entry means renumbering the
    // indexes that follow.
    ASSERT_EQ(list.size(), 16U);
    const char* texts[] = {"Load PDF",
                           "Save PDF",
                           "Revert to saved",
                           "---",
                           "Replace existing outline",
                           "Show the outline when the PDF opens",
                           "Groups open in the PDF",
                           "PDF viewport",
                           "Page numbers…",
                           "Import outline from text…",
                           "Outline from headings…",
                           "Export outline as text…",
                           "Recovery drafts set aside…",
                           "---",
                           "Keyboard shortcuts",
                           "About Quirewell"};
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(list[i].text, texts[i]);
    }
    EXPECT_TRUE(list[12].enabled) << "listed without a document, applied to one";
    EXPECT_TRUE(list[14].enabled && list[15].enabled);
    EXPECT_TRUE(list[0].enabled);
    EXPECT_FALSE(list[1].enabled);
    EXPECT_FALSE(list[2].enabled);
    EXPECT_FALSE(list[4].enabled);
    EXPECT_TRUE(list[4].checkable);
    EXPECT_TRUE(list[4].checked) << "the option is on even while greyed";
    EXPECT_FALSE(list[7].enabled);
    EXPECT_FALSE(list[7].checked);
    EXPECT_FALSE(list[8].enabled) << "no document, no page numbers";
    EXPECT_FALSE(list[9].enabled) << "no document, nothing to import into";
    EXPECT_FALSE(list[10].enabled) << "no document, no headings to read";
    EXPECT_FALSE(list[11].enabled) << "no document, no outline to export";
    EXPECT_FALSE(list[5].enabled);
    EXPECT_TRUE(list[5].checkable);
    EXPECT_FALSE(list[5].checked) << "the file does not open with its outline";
    EXPECT_FALSE(list[6].enabled);
    EXPECT_FALSE(menu->actions()[0]->icon().isNull());
    EXPECT_FALSE(menu->actions()[2]->icon().isNull());
    menu->close();

    loadBook();
    menu = openFilesMenu();
    ASSERT_NE(menu, nullptr);
    list = entries(menu);
    EXPECT_TRUE(list[1].enabled && list[4].enabled && list[7].enabled && list[8].enabled &&
                list[9].enabled && list[10].enabled && list[11].enabled);
    EXPECT_FALSE(list[2].enabled) << "read from no file, it has none to go back to";
    // Down to "PDF viewport" and choose it with the keyboard.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
    }
    // The number of key presses depends on the order of the entries and on which are enabled.
    // Looking at the active entry before Return makes a changed menu show up here by name.
    EXPECT_EQ(menu->activeAction()->text(), "PDF viewport");
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(editor().showViewport());
    EXPECT_FALSE(editor().hasUnsavedChanges());

    {
        // Still clean, so nothing is written first and the gate holds the load itself.
        testing::ThreadPoolGate gate;
        auto loading = editor().loadPdfFromPathOrBytes(std::nullopt, QByteArray("not a PDF"),
                                                       QStringLiteral("notes.pdf"));
        EXPECT_FALSE(window.topBar()->filesButton()->isEnabled());
        // Space on the greyed button opens no popup, so the helper gives null.
        EXPECT_EQ(openFilesMenu(), nullptr);
        gate.open();
        runTask(std::move(loading));
        EXPECT_TRUE(window.topBar()->filesButton()->isEnabled());
        // The failed load left its error in the editor; it is cleared so that the rest of the test
        // starts without it.
        editor().dismissError();
    }

    menu = openFilesMenu();
    ASSERT_NE(menu, nullptr);
    // The failed load left the earlier document's view alone: the viewport is still shown, and its
    // entry is ticked.
    EXPECT_TRUE(entries(menu)[7].checked);
    // Triggering the ticked entry switches it off. Unlike the viewport entry, this option counts
    // as an unsaved change to the document.
    menu->actions()[4]->trigger();
    menu->close();
    EXPECT_FALSE(editor().replaceExistingOutlines());
    EXPECT_TRUE(editor().hasUnsavedChanges());
}

TEST_F(Window, ClosingWithUnsavedChangesAsksFirst) {
    loadBook();
    editor().markDirty();
    // Presses the button as soon as the dialog is up, however long a busy machine takes.
    bool answered = false;
    // Becomes null by itself when the dialog is deleted, which is how the test learns that the
    // window has finished with the answer.
    QPointer<UnsavedChangesDialog> asked;
    // Must be called before window.close(), as the dialog does not exist yet: the timer looks for
    // it every 5 ms and presses the button once it is the active modal widget.
    auto answer = [&](const char* button) {
        answered = false;
        auto* poll = new QTimer(&window);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [&answered, &asked, poll, button] {
            auto* dialog = qobject_cast<UnsavedChangesDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            // Stopped before the click, so that events handled during the click cannot make it
            // fire again. It is freed with deleteLater() because this code runs from the timer's
            // own signal.
            poll->stop();
            poll->deleteLater();
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
                // Matches the tool tip too, since not every choice is a button with a caption: the
                // dialog's push buttons are just "Ignore" and "Save", so "Cancel" is found by its
                // tip.
                if (b->text() == button || b->toolTip() == button) {
                    b->click();
                }
            }
            asked = dialog;
            answered = true;
        });
        poll->start();
    };
    answer("Cancel");
    window.close();
    // The dialog is deleted once the window has taken its answer, by when a close that the
    // answer allowed would be queued.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered && asked.isNull(); }, 20000));
    // Runs whatever the answer may have queued. Without this, a close wrongly let through could
    // still be pending and the window would look open.
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());

    answer("Ignore");
    window.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 20000));
}

TEST_F(Window, AProtectedPdfAsksForItsPasswordAndShowsInTheViewport) {
    PdfBuilder pdf;
    pdf.addPages(2).addOutline("Secret @2");
    const QByteArray locked = testing::encrypt(pdf.build(), "sesame");
    // What the dialog showed each time, and the password typed into it.
    std::vector<std::pair<bool, QString>> shown;
    // A wrong password first, then the right one, so the dialog has to come up twice.
    const char* typed[] = {"barley", "sesame"};
    QPointer<PasswordDialog> seen;
    QDeadlineTimer focusDeadline;
    auto* poll = new QTimer(&window);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&] {
        // Ticks before the dialog is up, and ticks after both passwords have been typed, do
        // nothing. The limit of two also keeps the index into typed within its bounds.
        auto* dialog = qobject_cast<PasswordDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || shown.size() == 2) {
            return;
        }
        // Typing goes straight into the field once the dialog is active; the deadline only
        // bounds a failure.
        if (dialog != seen) {
            seen = dialog;
            focusDeadline.setRemainingTime(20000);
        }
        // Comes back on a later tick until the field has the focus. After 20 seconds it goes on
        // regardless, so that the focus check below fails and the test does not hang.
        if (!dialog->passwordField()->hasFocus() && !focusDeadline.hasExpired()) {
            return;
        }
        EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dialog->passwordField()->hasFocus());
        const auto labels = dialog->findChildren<QLabel*>();
        const bool named = std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
            return l->text() == "Locked.pdf is protected by a password.";
        });
        // Recorded before typing, so the entry describes the dialog as it came up. The new size
        // less one is then the index of the password for this round.
        shown.emplace_back(dialog->problem()->isVisible(), named ? "named" : "unnamed");
        QTest::keyClicks(dialog->passwordField(), typed[shown.size() - 1]);
        QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
    });
    poll->start();
    runTask(editor().loadPdfFromPathOrBytes(std::nullopt, locked, QStringLiteral("Locked.pdf")));
    poll->stop();
    // The first dialog shows no problem; the second does, because "barley" was refused. Both name
    // the file.
    EXPECT_EQ(shown, (std::vector<std::pair<bool, QString>>{{false, "named"}, {true, "named"}}));
    ASSERT_EQ(editor().outline().size(), 1U);
    EXPECT_FALSE(editor().errorMessage().has_value());

    QTest::mouseClick(window.topBar()->viewportToggle(), Qt::LeftButton);
    ASSERT_NE(window.viewportPanel()->viewer(), nullptr);
    // The viewer opens the document on its own after the click, so its page count is waited for.
    // Two pages and no error mean that it got in without asking for the password again.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window.viewportPanel()->viewer()->pageCount() == 2; }, 20000));
    EXPECT_FALSE(editor().errorMessage().has_value()) << "the viewer opened it too";
}

TEST_F(Window, UnsavedChangesDialogTexts) {
    // Queued before ask(), because runTask() does not return until the dialog is answered. The
    // timer fires inside that wait, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<UnsavedChangesDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save changes?");
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            texts << label->text();
        }
        EXPECT_TRUE(texts.contains("You have unsaved outline changes. Save the PDF before exiting, "
                                   "or ignore and keep the recovery draft for next time."));
        QStringList buttons;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            // The star marks the default button, so one comparison checks captions, order and what
            // Return will press.
            buttons << button->text() + (button->isDefault() ? "*" : "");
        }
        EXPECT_EQ(buttons, (QStringList{"Ignore", "Save*"}));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // Escape gives no choice at all, which the caller can tell apart from both "Ignore" and
    // "Save".
    EXPECT_EQ(runTask(UnsavedChangesDialog::ask(&window)), std::nullopt);

    QTimer::singleShot(0,
                       [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
    // Return goes to the dialog, not to a button, and so presses the default one, "Save".
    EXPECT_EQ(runTask(UnsavedChangesDialog::ask(&window)), PendingExitAction::save);
}

} // namespace
} // namespace quirewell
