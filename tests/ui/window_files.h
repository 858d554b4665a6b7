#pragma once

#include "model/outline_item.h"

#include "support/outline_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

namespace quirewell::testing {

// Answers the save dialog that the window is about to show with the path, as a user would.
inline void answerSaveDialog(const QString& path) {
    QTimer::singleShot(0, [path] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr) << "no save dialog";
        files->selectFile(path);
        QMetaObject::invokeMethod(files, "accept");
    });
}

// What quirewell-outline shows of a saved file: its page count and its outline, printed.
struct ShownOutline {
    int pageCount = 0;
    std::string outline;
};

inline ShownOutline showOutline(const QString& pdf) {
    QProcess show;
    show.start(QStringLiteral(QUIREWELL_OUTLINE_COMMAND), {QStringLiteral("show"), pdf});
    EXPECT_TRUE(show.waitForFinished(30000));
    EXPECT_EQ(show.exitCode(), 0) << show.readAllStandardError().toStdString();
    const auto shown = nlohmann::ordered_json::parse(show.readAllStandardOutput().toStdString());
    return {shown["pageCount"].get<int>(),
            printOutline(OutlineItem::listFromJson(shown["outline"]))};
}

} // namespace quirewell::testing
