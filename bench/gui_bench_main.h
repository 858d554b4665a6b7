#pragma once

#include "ui/theme.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

namespace quirewell {

// main() of the benchmarks of the window: offscreen, with the program's theme and a HOME of
// their own; `prepare` runs before any timing.
inline int runGuiBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {}) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::apply(app);
    if (prepare) {
        prepare();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace quirewell
