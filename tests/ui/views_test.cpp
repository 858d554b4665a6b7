/*
 * Checks three widgets through what a user would see. A view slot runs an update and swaps its
 * view for an error when the update throws, a progress card turns a fraction into a percentage,
 * and a message bar queues texts. Each test builds its own widgets, so no state carries over
 * except the application's clipboard.
 */
#include "ui/copyable_framework_error.h"
#include "ui/message_bar.h"
#include "ui/save_progress_card.h"
#include "ui/view_slot.h"

#include "support/qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quirewell {
namespace {

TEST(ViewSlot, FailingPartIsReplacedInItsPlace) {
    auto* view = new QLabel(QStringLiteral("fine"));
    ViewSlot window(QStringLiteral("the outline panel"), view);
    ViewSlot* slot = &window;
    window.resize(500, 200);
    // isVisible() is true only once the top-level window is shown, so the visibility checks below
    // depend on this.
    window.show();

    slot->update([] { throw std::out_of_range("row 7 of 3"); });
    CopyableFrameworkError* failure = slot->failure();
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(failure->shortText(), "row 7 of 3");
    EXPECT_TRUE(failure->report().contains("the outline panel"));
    EXPECT_TRUE(failure->report().contains("std::out_of_range"));
    auto* copy = failure->findChild<QToolButton*>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->toolTip(), "Copy error");
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), failure->report());

    // An update that returns normally must clear the failure and bring the same view back.
    slot->update([view] { view->setText(QStringLiteral("mended")); });
    EXPECT_EQ(slot->failure(), nullptr);
    EXPECT_TRUE(view->isVisible());
}

TEST(SaveProgressCard, RoundsHalvesAwayFromZero) {
    SaveProgressCard card;
    // 0.125 is 12.5 percent, which rounding half to even would make 12%, not 13%.
    const std::pair<double, const char*> cases[] = {{0.08, "8%"},    {0.125, "13%"}, {0.005, "1%"},
                                                    {0.7649, "76%"}, {1.0, "100%"},  {0, "0%"}};
    for (const auto& [progress, text] : cases) {
        card.setProgress(progress, QStringLiteral("Generating PDF"));
        EXPECT_EQ(card.percentage(), text) << progress;
    }
}

TEST(MessageBar, ShowsMessagesOneAfterAnother) {
    QWidget window;
    window.resize(600, 400);
    auto* bar = new MessageBar(&window);
    window.show();
    bar->enqueue(QStringLiteral("Loaded a.pdf"));
    bar->enqueue(QStringLiteral("Copied error"));
    EXPECT_EQ(bar->current(), "Loaded a.pdf");
    // The message on display is not counted as waiting.
    EXPECT_EQ(bar->waiting(), 1U);
    // Geometry is relative to the 400-high parent, so the bar must lie within its bottom quarter.
    EXPECT_LT(bar->geometry().bottom(), 400);
    EXPECT_GT(bar->geometry().top(), 300);
}

} // namespace
} // namespace quirewell
