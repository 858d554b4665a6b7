#pragma once

#include "editor/outline_editor_page.h"

#include "support/fake_editor_host.h"
#include "support/outline_text.h"
#include "support/pdf_builder.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quirewell::testing {

// The editor with a real document loaded whose outline is a tree written as text.
class LoadedEditor : public ::testing::Test {
protected:
    // Items written without a page read back on page 1; the editor's own operation takes that
    // page away again, which marks the editor unsaved.
    void load(std::string_view tree, int pages = 12) {
        PdfBuilder pdf;
        pdf.addPages(pages).addOutline(tree);
        runTask(editor.loadPdfFromPathOrBytes(std::nullopt, pdf.build(), QStringLiteral("b.pdf")));
        ASSERT_FALSE(editor.errorMessage().has_value()) << editor.errorMessage()->toStdString();
        std::function<void(const OutlineList&, const OutlineList&)> stripPages =
            [&](const OutlineList& written, const OutlineList& loaded) {
                for (std::size_t i = 0; i < written.size(); ++i) {
                    if (!written[i]->page) {
                        editor.updatePage(loaded[i], std::nullopt);
                    }
                    stripPages(written[i]->children, loaded[i]->children);
                }
            };
        stripPages(parseOutline(tree), editor.outline());
        ASSERT_EQ(tree_(), canonicalOutline(tree));
    }

    // The first item of that title, in display order.
    OutlineItemPtr item(const QString& title) const {
        OutlineItemPtr found = findItem(editor.outline(), title);
        EXPECT_TRUE(found) << title.toStdString();
        return found;
    }

    const OutlineList& childrenOf(const QString& title) const { return item(title)->children; }

    std::string tree_() const { return printOutline(editor.outline()); }

    // The titles of the expanded items, sorted.
    QStringList expanded() const {
        QStringList titles;
        for (const auto& i : editor.expandedItems()) {
            titles << i->title;
        }
        titles.sort();
        return titles;
    }

    TempHome home;
    FakeEditorHost host;
    OutlineEditorPage editor{host};
};

} // namespace quirewell::testing
