// Where items land and how they look in a PDF reader: each change one step of the history,
// named in the changes, saved, and kept by the draft.
#include "editor/loaded_editor.h"
#include "pdf/pdf_outline_service.h"
#include "store/outline_draft_store.h"

#include "support/raw_outline_pdf.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace quirewell {
namespace {

using testing::runTask;

// Adds saving and reading back to the loaded-editor fixture, whose `editor`, `host`, `load` and
// `item` the tests use. The temporary folder belongs to the fixture and is deleted with it, so
// saved files last just as long as one test.
class EditorLook : public testing::LoadedEditor {
protected:
    // Saves into a file of the temporary folder and gives what was written.
    QByteArray save() {
        // Numbered from out1.pdf up, so a second save in one test goes to a new file instead of
        // over the first.
        const QString out = _dir.filePath(QStringLiteral("out%1.pdf").arg(++_saves));
        // The answer to the save dialog is queued first, because `savePdf` asks the host for the
        // target while it runs.
        host.saveAnswers.push_back(out);
        EXPECT_TRUE(runTask(editor.savePdf()));
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The changes of the item as the changes view's tooltip lists them.
    QStringList changesOf(const QString& title) {
        // An item without a change gives a null pointer here, which becomes an empty list, so a
        // case can expect `{}` for an item it leaves alone.
        const DraftNodeChange* change = editor.draftChanges().changeFor(item(title));
        return change ? change->lookChanges() : QStringList();
    }

    QTemporaryDir _dir;
    int _saves = 0;
};

TEST_F(EditorLook, EachChangeIsOneStepNamedInTheChanges) {
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::function<bool()> done;
        const char* step;
        QStringList changes; // of item "A"
    };
    // The lambdas look the item up by title when they run, so they act on the outline the loop has
    // just loaded. The levels case lists no change for A: level 1 stays open as it was, and just
    // A1 below it is closed.
    const Case cases[] = {
        {"bold",
         [this] { editor.toggleBold(item("A")); },
         [this] { return item("A")->style.bold; },
         "change style",
         {"style changed: plain \u2192 bold"}},
        {"colour",
         [this] { editor.setItemColor(item("A"), 0xC00000); },
         [this] { return item("A")->style.color == 0xC00000u; },
         "change style",
         {"style changed: plain \u2192 #c00000"}},
        {"closed",
         [this] { editor.setOpenInPdf(item("A"), false); },
         [this] { return item("A")->closed; },
         "close in the PDF",
         {"closed in the PDF"}},
        {"levels",
         [this] { editor.openInPdfUpToLevel(1); },
         [this] { return !item("A")->closed && item("A1")->closed; },
         "open in the PDF up to level 1",
         {}},
        {"target",
         [this] {
             // The page moves from 1 to 2 as well, yet the expected text names the target alone,
             // with the zoom of 1.5 written as 150%.
             editor.setItemTarget(item("A"), 2, OutlineTarget::position(std::nullopt, 400, 1.5));
         },
         [this] { return item("A")->page == 2 && item("A")->target->zoom == 1.5; },
         "change target",
         {"target changed: this position \u2192 this position at 150%"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading anew empties the history, so the single step counted below is this case's edit.
        // A11 gives A1 a child, without which A1 would have nothing to close.
        load("A @1\n  A1 @2\n    A11 @3\nB @4");
        ASSERT_FALSE(c.done());
        c.edit();
        EXPECT_TRUE(c.done());
        EXPECT_EQ(editor.undoText(), c.step);
        EXPECT_EQ(editor.undoSteps(), 1);
        EXPECT_TRUE(editor.hasUnsavedChanges());
        EXPECT_EQ(changesOf("A"), c.changes);
        editor.undo();
        EXPECT_FALSE(c.done());
        EXPECT_FALSE(editor.hasUnsavedChanges()) << "back to what the file holds";
        editor.redo();
        EXPECT_TRUE(c.done());
    }
    // A change to what the item already has is no step.
    load("A @1");
    // A freshly loaded item has the plain style, so setting a default `OutlineStyle` changes
    // nothing.
    editor.setItemStyle(item("A"), OutlineStyle());
    editor.setOpenInPdf(item("A"), false); // no children: nothing to close
    EXPECT_EQ(editor.undoSteps(), 0);
}

TEST_F(EditorLook, TheSaveWritesStyleTargetOpenStateAndPageMode) {
    load("A @1\n  A1 @2\nB @3");
    editor.toggleBold(item("A"));
    // Bold and italic share one flags number in the file: italic is 1 and bold 2, hence the `/F 3`
    // below.
    editor.toggleItalic(item("A"));
    // PDF colours are fractions of 255: 0x00 gives 0, 0x50 is 80 / 255 = 0.3137 and 0xB0 is 176 /
    // 255 = 0.6902.
    editor.setItemColor(item("B"), 0x0050B0);
    editor.setOpenInPdf(item("A"), false);
    // A missing zoom is written as `null`, which tells a reader to keep the zoom it has.
    editor.setItemTarget(item("B"), 4, OutlineTarget::position(72, 300, std::nullopt));
    EXPECT_FALSE(editor.showOutlineOnOpen());
    editor.toggleShowOutlineOnOpen();
    EXPECT_TRUE(editor.showOutlineOnOpenChanged());
    EXPECT_EQ(editor.undoText(), "show the outline when the PDF opens");
    const QByteArray saved = save();
    EXPECT_EQ(testing::RawOutlinePdf::describe(saved),
              "- /Dest [p1 /XYZ 0 700 0] /F 3 /Title (A) closed\n"
              "  - /Dest [p2 /XYZ 0 700 0] /Title (A1)\n"
              "- /C [0 0.3137 0.6902] /Dest [p4 /XYZ 72 300 null] /Title (B)\n");
    EXPECT_TRUE(PdfOutlineService::load(saved).showOutlineOnOpen);
    // Opened again, the saved file is what the editor shows, with nothing unsaved.
    EXPECT_FALSE(editor.hasUnsavedChanges());
    EXPECT_TRUE(editor.showOutlineOnOpen());
    // The setting stays on but is no longer a change, because the saved file is now what it is
    // compared with.
    EXPECT_FALSE(editor.showOutlineOnOpenChanged());
    EXPECT_TRUE(item("A")->closed);
    EXPECT_EQ(item("B")->target, OutlineTarget::position(72, 300, std::nullopt));
}

TEST_F(EditorLook, SetTargetToViewTakesThePageTopAndZoomShown) {
    load("A @1\nB @3", 6);
    // Page 5, height 512 and zoom 1.25. A place has no left edge, so the target made from it
    // leaves that open and the file gets `null` there.
    const ViewerController::Place shown{5, 512, 1.25};
    editor.viewerController()->setViewSource([&] { return std::optional(shown); });
    editor.selectOutlineItem(item("B"));
    EXPECT_FALSE(editor.setTargetToView()) << "the pages are not shown";
    editor.toggleViewport();
    EXPECT_TRUE(editor.setTargetToView());
    EXPECT_EQ(item("B")->page, 5);
    EXPECT_EQ(item("B")->target, OutlineTarget::position(std::nullopt, 512, 1.25));
    EXPECT_EQ(host.messages.back(), "Target set: page 5 from this view, at 125% zoom");
    EXPECT_EQ(editor.undoText(), "change target");

    // Show page goes there, at that zoom; an item without a height goes to its page.
    QSignalSpy places(editor.viewerController(), &ViewerController::jumpToPlaceRequested);
    QSignalSpy pages(editor.viewerController(), &ViewerController::jumpToPageRequested);
    editor.jumpViewportToOutlineItem(item("B"));
    ASSERT_EQ(places.count(), 1);
    EXPECT_EQ(places[0][0].toInt(), 5);
    EXPECT_EQ(places[0][1].toDouble(), 512);
    EXPECT_EQ(places[0][2].toDouble(), 1.25);
    editor.jumpViewportToOutlineItem(OutlineItem::create(QStringLiteral("New"), 2));
    EXPECT_EQ(pages.count(), 1);

    editor.selectOutlineItem(item("B")); // selecting it again clears the selection
    EXPECT_FALSE(editor.setTargetToView());
    EXPECT_EQ(host.messages.back(), "Select an item to set its target");

    const QByteArray saved = save();
    EXPECT_EQ(testing::RawOutlinePdf::describe(saved),
              "- /Dest [p1 /XYZ 0 700 0] /Title (A)\n"
              "- /Dest [p5 /XYZ null 512 1.25] /Title (B)\n");
}

TEST_F(EditorLook, AnItemFromSelectedTextLandsAtItsLine) {
    load("A @1", 6);
    // Plays the viewer's part: when asked to clear the selection, it reports an empty selected
    // text back to the editor.
    QObject::connect(editor.viewerController(), &ViewerController::clearSelectionRequested,
                     [this] { editor.onPdfTextSelectionChanged(QString()); });
    editor.viewerController()->setCurrentPage(2); // the page at the top of the view
    // The selection is on page 3 while the view is at page 2, so the check on the item's page
    // tells which of the two was used.
    editor.viewerController()->setSelectionPlace(ViewerController::Place{3, 640, std::nullopt});
    editor.onPdfTextSelectionChanged(QStringLiteral("Heading"));
    host.menuAnswers.push_back(QStringLiteral("Add to outline"));
    runTask(editor.showPdfSelectionMenu(QPoint(10, 10)));
    EXPECT_EQ(item("Heading")->page, 3) << "the page the text is on";
    EXPECT_EQ(item("Heading")->target, OutlineTarget::position(std::nullopt, 640, std::nullopt));
    const QByteArray saved = save();
    EXPECT_EQ(testing::RawOutlinePdf::describe(saved),
              "- /Dest [p1 /XYZ 0 700 0] /Title (A)\n"
              "- /Dest [p3 /XYZ null 640 null] /Title (Heading)\n");
}

TEST(DraftLook, TheDraftKeepsLooksAndTheDocumentsSetting) {
    OutlineDraft draft;
    draft.path = QStringLiteral("/tmp/book.pdf");
    const OutlineItemPtr item =
        OutlineItem::create(QStringLiteral("A"), 2, {OutlineItem::create(QStringLiteral("B"), 3)});
    item->style = {true, false, 0x112233};
    item->closed = true;
    item->target = OutlineTarget::position(10, 20, std::nullopt);
    draft.outline = {item};
    draft.showOutlineOnOpen = true;
    const OutlineDraft back = OutlineDraft::fromJson(draft.toJson());
    ASSERT_EQ(back.outline.size(), 1U);
    EXPECT_EQ(back.outline[0]->style, item->style);
    EXPECT_TRUE(back.outline[0]->closed);
    EXPECT_EQ(back.outline[0]->target, item->target);
    EXPECT_EQ(back.showOutlineOnOpen, true);
    // A draft written before these were kept loads as before.
    Json old = draft.toJson();
    // Without the key the option comes back empty, not false, so a draft that says nothing stays
    // distinct from one that turned the setting off.
    old["options"].erase("showOutlineOnOpen");
    EXPECT_FALSE(OutlineDraft::fromJson(old).showOutlineOnOpen.has_value());
}

} // namespace
} // namespace quirewell
