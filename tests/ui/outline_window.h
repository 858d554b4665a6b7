#pragma once

#include "ui/outline/outline_list_view.h"
#include "ui/outline/outline_panel.h"
#include "ui/outline/outline_row.h"

#include "settling_window.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string_view>

namespace quirewell::testing {

// The real window, at the size given, with a real document whose outline is a tree written as
// text, and its rows looked up by title. The window goes once nothing waits for its frames.
class OutlineWindow : public ::testing::Test {
protected:
    explicit OutlineWindow(QSize size) {
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    OutlineEditorPage& editor() { return window.editor(); }
    OutlineListView* list() { return window.outlinePanel()->list(); }

    void load(std::string_view tree, int pages = 30) {
        PdfBuilder pdf;
        pdf.addPages(pages).addOutline(tree);
        runTask(
            editor().loadPdfFromPathOrBytes(std::nullopt, pdf.build(), QStringLiteral("book.pdf")));
        ASSERT_EQ(printOutline(editor().outline()), canonicalOutline(tree));
    }

    OutlineItemPtr item(const QString& title) {
        OutlineItemPtr found = findItem(editor().outline(), title);
        EXPECT_TRUE(found) << title.toStdString();
        return found;
    }

    OutlineRow* row(const QString& title) {
        OutlineRow* r = list()->rowFor(item(title));
        EXPECT_NE(r, nullptr) << "no row for " << title.toStdString();
        return r;
    }

    TempHome home;
    SettlingWindow window;
};

} // namespace quirewell::testing
