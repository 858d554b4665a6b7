// A user's whole session on a real file: open, rename, drag, add through the dialog, save, and
// read the saved file back with quirewell-outline.
#include "ui/dialogs/add_item_target_list.h"
#include "ui/dialogs/add_outline_item_dialog.h"
#include "ui/main_window.h"
#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"

#include "settling_window.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "window_files.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quirewell {
namespace {

using testing::canonicalOutline;
using testing::PdfBuilder;
using testing::printOutline;
using testing::runTask;

TEST(EditingFlow, EditsOfAWholeSessionReachTheSavedFile) {
    testing::TempHome home;
    QTemporaryDir dir;
    const QString source = dir.filePath("manual.pdf");
    {
        PdfBuilder pdf;
        pdf.addPages(20).addOutline(R"(
            Part 1 @1
              Chapter 1 @2
                Section 1.1 @3
                  Detail 1.1.1 @4
                Section 1.2 @5
              Chapter 2 @6
            Part 2 @8
              Chapter 3 @9
            Appendix @12
        )");
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf.build());
    }
    testing::SettlingWindow window;
    window.resize(1100, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    OutlineEditorPage& editor = window.editor();
    OutlineListView* list = window.outlinePanel()->list();
    const auto row = [&](const char* title) {
        OutlineRow* r = list->rowFor(testing::findItem(editor.outline(), QString::fromUtf8(title)));
        EXPECT_NE(r, nullptr) << title;
        return r;
    };
    runTask(editor.loadPdfFromPathOrBytes(source));

    // Open the way down to the deepest item and rename it.
    for (const char* title : {"Part 1", "Chapter 1", "Section 1.1"}) {
        QTest::mouseClick(row(title)->expandButton(), Qt::LeftButton);
    }
    QLineEdit* title = row("Detail 1.1.1")->titleField();
    QTest::mouseClick(title, Qt::LeftButton);
    title->end(false);
    QTest::keyClicks(title, " (revised)");

    // Drag the appendix in front of chapter 2.
    OutlineDragHandle* handle = row("Appendix")->handle();
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    QPoint zone;
    for (std::size_t i = 0; i < list->entries().size(); ++i) {
        const auto& e = list->entries()[i];
        if (e.kind == OutlineListView::Entry::Kind::zone && e.item->title == "Chapter 2" &&
            e.placement == OutlineDropPlacement::before) {
            zone = handle->mapFrom(list->viewport(), list->entryRect(i).center());
        }
    }
    for (int step = 1; step <= 5; ++step) {
        QTest::mouseMove(handle,
                         handle->rect().center() + (zone - handle->rect().center()) * step / 5);
    }
    QTest::mouseRelease(handle, Qt::LeftButton, {}, zone);
    // The move is queued behind the frame of the drop.
    QApplication::processEvents();

    // Add a glossary under part 2 through the dialog.
    QTest::mouseClick(window.outlinePanel()->addItemButton(), Qt::LeftButton);
    auto* dialog = window.findChild<AddOutlineItemDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClicks(dialog->titleField(), "  Glossary ");
    QTest::keyClicks(dialog->pageField(), "10");
    QTest::mouseClick(dialog->segment(AddItemPlacement::under), Qt::LeftButton);
    AddItemTargetList* targets = dialog->targetList();
    // The row last typed in is offered first, its parents open: Part 2 is the last top row.
    const QModelIndex part2 = targets->model()->index(targets->model()->rowCount() - 1, 0);
    ASSERT_EQ(part2.data(Qt::DisplayRole).toString(), "Part 2");
    QTest::mouseClick(targets->viewport(), Qt::LeftButton, {},
                      targets->visualRect(part2).adjusted(80, 0, 0, 0).center());
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testing::findItem(editor.outline(), "Glossary") != nullptr; }, 20000))
        << "the dialog's answer reaches the editor";

    const char* edited = R"(
        Part 1 @1
          Chapter 1 @2
            Section 1.1 @3
              Detail 1.1.1 (revised) @4
            Section 1.2 @5
          Appendix @12
          Chapter 2 @6
        Part 2 @8
          Chapter 3 @9
          Glossary @10
    )";
    ASSERT_EQ(printOutline(editor.outline()), canonicalOutline(edited));
    ASSERT_NE(list->rowFor(testing::findItem(editor.outline(), "Glossary")), nullptr)
        << "shown at once";

    const QString saved = dir.filePath("manual-outlined.pdf");
    testing::answerSaveDialog(saved);
    ASSERT_TRUE(runTask(editor.savePdf()));
    const testing::ShownOutline shown = testing::showOutline(saved);
    EXPECT_EQ(shown.pageCount, 20);
    EXPECT_EQ(shown.outline, canonicalOutline(edited));
}

// A window with a book of three items open, for the add dialog's tests.
void openBook(testing::SettlingWindow& window) {
    window.resize(1100, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    runTask(window.editor().loadPdfFromPathOrBytes(
        std::nullopt, PdfBuilder().addPages(9).addOutline("Intro @1\nBody @4\nEnd @9").build(),
        QStringLiteral("book.pdf")));
}

// The keyboard alone, from the button on: what is typed first is the title, the row selected in
// the outline is the target offered, and Return adds.
TEST(EditingFlow, TheAddDialogIsReadyForTheKeyboard) {
    testing::TempHome home;
    testing::SettlingWindow window;
    ASSERT_NO_FATAL_FAILURE(openBook(window));
    OutlineEditorPage& editor = window.editor();
    OutlineRow* body = window.outlinePanel()->list()->rowFor(editor.outline()[1]);
    ASSERT_NE(body, nullptr);
    QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(3, body->height() / 2));
    ASSERT_EQ(editor.selectedItem(), editor.outline()[1]);

    QTest::mouseClick(window.outlinePanel()->addItemButton(), Qt::LeftButton);
    AddOutlineItemDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = qobject_cast<AddOutlineItemDialog*>(QApplication::activeModalWidget());
        return dialog != nullptr && QApplication::activeWindow() == dialog;
    }));
    ASSERT_EQ(QApplication::focusWidget(), dialog->titleField());
    const auto keys = [](const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
    };
    const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    keys("Details");
    key(Qt::Key_Tab);
    keys("5");
    key(Qt::Key_Tab); // how the page opens
    key(Qt::Key_Tab);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    ASSERT_EQ(dialog->placement(), AddItemPlacement::after);
    key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.outline().size() == 4; }));
    EXPECT_EQ(printOutline(editor.outline()),
              canonicalOutline("Intro @1\nBody @4\nDetails @5\nEnd @9"));
    // The keyboard is on the new item's title (the window's focus: without a window manager,
    // no window is active after a dialog).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const OutlineRow* added = window.outlinePanel()->list()->rowFor(editor.outline()[2]);
        return added != nullptr && window.focusWidget() == added->titleField();
    }));
}

// The row the keyboard is on is offered first, as a selected one is: from a row's field, the
// focus goes to "Add item" and Space opens the dialog there.
TEST(EditingFlow, TheAddDialogOffersTheRowTheKeyboardIsOn) {
    testing::TempHome home;
    testing::SettlingWindow window;
    ASSERT_NO_FATAL_FAILURE(openBook(window));
    OutlineEditorPage& editor = window.editor();
    ASSERT_EQ(editor.selectedItem(), nullptr);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    OutlineListView* list = window.outlinePanel()->list();
    ASSERT_TRUE(list->focusField(editor.outline()[2], false));
    ASSERT_EQ(list->focusedItem(), editor.outline()[2]);
    QPushButton* add = window.outlinePanel()->addItemButton();
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Space);
    AddOutlineItemDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        dialog = qobject_cast<AddOutlineItemDialog*>(QApplication::activeModalWidget());
        return dialog != nullptr && QApplication::activeWindow() == dialog;
    }));
    QTest::mouseClick(dialog->segment(AddItemPlacement::under), Qt::LeftButton);
    const QModelIndexList offered = dialog->targetList()->selectionModel()->selectedRows();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered.front().data(Qt::DisplayRole).toString(), "End");
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
}

} // namespace
} // namespace quirewell
