#pragma once

#include "model/run_in_background.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace quirewell::testing {

// Runs the event loop until the task ends, then gives its result or rethrows its error.
// (QCoro::waitFor never returns when the task throws.)
template <typename T> T runTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto wrapper = [&](QCoro::Task<T> inner) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await inner;
                result.emplace(true);
            } else {
                result.emplace(co_await inner);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = wrapper(std::move(task));
    if (!done) {
        loop.exec();
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

// Returns once the work that was started has ended: the background pool has nothing left to
// run and the events that resume what waited on it have been handled, over and over, for the
// work those start in turn. For checking that something did not happen, in place of a sleep.
inline void settleStartedWork() {
    quint64 startedBefore = 0;
    do {
        startedBefore = backgroundWorkStarted();
        // The pool's work needs nothing of this thread: waiting for it here cannot hang.
        backgroundPool().waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Work started while those events were handled may already have ended, leaving the pool
        // idle with its end not yet handled: another round handles it.
    } while (backgroundWorkStarted() != startedBefore || backgroundPool().activeThreadCount() != 0);
}

} // namespace quirewell::testing
