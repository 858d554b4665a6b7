#pragma once

#include "model/run_in_background.h"
#include "ui/main_window.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quirewell::testing {

// Runs the event loop until no work runs on the background pool and `idle` holds, and stays so
// once the coroutines that the finished work resumes have gone on: nothing that work already
// started could still bring is left to come. The timeout only bounds a failure.
template <typename Idle> bool settle(Idle idle, int timeoutMs = 20000) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto quiet = [&] { return backgroundPool().activeThreadCount() == 0 && idle(); };
    do {
        if (!QTest::qWaitFor(quiet, int(deadline.remainingTime()))) {
            return false;
        }
        // Finished work has posted what resumes its coroutines, which may start more.
        QCoreApplication::processEvents();
    } while (!quiet());
    return true;
}

inline bool settle() {
    return settle([] { return true; });
}

// The real window, which knows when the editor waits for one of its frames (to bring a row
// into view, to show the save's card). It goes only once nothing waits, or a coroutine left
// waiting would outlive it.
class SettlingWindow : public MainWindow {
public:
    ~SettlingWindow() override { EXPECT_TRUE(settle()); }

    QCoro::Task<> nextFrame() override {
        // Its own share of the count: after the frame the window may be gone.
        const std::shared_ptr<int> waiting = _waiting;
        ++*waiting;
        co_await MainWindow::nextFrame();
        --*waiting;
    }

    // Runs the event loop until no frame and no background work is awaited.
    bool settle() {
        return testing::settle([waiting = _waiting] { return *waiting == 0; });
    }

private:
    std::shared_ptr<int> _waiting = std::make_shared<int>(0);
};

} // namespace quirewell::testing
