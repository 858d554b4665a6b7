#pragma once

#include "model/run_in_background.h"

#include <QSemaphore>

#include <memory>

namespace quirewell::testing {

// Holds every thread of the background pool until it is opened (or destroyed), so background work
// started meanwhile waits in the queue: a test can look at the window while a load or a save is
// really in progress.
class ThreadPoolGate {
public:
    ThreadPoolGate() : _threads(backgroundPool().maxThreadCount()) {
        for (int i = 0; i < _threads; ++i) {
            // The semaphores are shared, so a thread leaving late never touches a freed gate.
            backgroundPool().start([state = _state] {
                state->started.release();
                state->gate.acquire();
            });
        }
        _state->started.acquire(_threads);
    }
    ~ThreadPoolGate() { open(); }
    ThreadPoolGate(const ThreadPoolGate&) = delete;
    ThreadPoolGate& operator=(const ThreadPoolGate&) = delete;

    void open() {
        if (!_open) {
            _open = true;
            _state->gate.release(_threads);
        }
    }

private:
    struct State {
        QSemaphore started;
        QSemaphore gate;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
    int _threads;
    bool _open = false;
};

} // namespace quirewell::testing
