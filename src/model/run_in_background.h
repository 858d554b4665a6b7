#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <exception>
#include <type_traits>
#include <variant>

namespace quirewell {

// The pool our slow work runs on. Not Qt's global pool: Qt paints large areas with that one,
// and a long PDF write must not hold up the window's painting.
inline QThreadPool& backgroundPool() {
    static QThreadPool pool;
    return pool;
}

// How many pieces of work were ever handed to the pool: whoever waits for the work to settle
// can tell whether handling the ends of earlier work started more.
inline std::atomic<quint64>& backgroundWorkStarted() {
    static std::atomic<quint64> started{0};
    return started;
}

namespace background {

template <typename R> using Outcome = std::variant<R, std::exception_ptr>;

template <typename R> QCoro::Task<R> awaitOutcome(QFuture<Outcome<R>> future) {
    Outcome<R> outcome = co_await future;
    if (auto* error = std::get_if<std::exception_ptr>(&outcome)) {
        std::rethrow_exception(*error);
    }
    co_return std::get<R>(std::move(outcome));
}

inline QCoro::Task<> awaitDone(QFuture<std::exception_ptr> future) {
    const std::exception_ptr error = co_await future;
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace background

// Runs `work` on the background pool and resumes the awaiting coroutine with its result, or
// rethrows its exception with its own type (QFuture alone would wrap it in QUnhandledException).
// The work must own everything it touches: hand it values, never outline items.
template <typename F> auto runInBackground(F work) -> QCoro::Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    using background::Outcome;
    ++backgroundWorkStarted();
    // The future is made outside any coroutine: g++ 12 mishandles lambda captures moved
    // inside one. Call this from plain functions too, never with a capturing lambda made in a
    // coroutine.
    if constexpr (std::is_void_v<R>) {
        return background::awaitDone(QtConcurrent::run(
            &backgroundPool(), [work = std::move(work)]() mutable -> std::exception_ptr {
                try {
                    work();
                    return nullptr;
                } catch (...) {
                    return std::current_exception();
                }
            }));
    } else {
        return background::awaitOutcome<R>(
            QtConcurrent::run(&backgroundPool(), [work = std::move(work)]() mutable -> Outcome<R> {
                try {
                    return work();
                } catch (...) {
                    return std::current_exception();
                }
            }));
    }
}

} // namespace quirewell
