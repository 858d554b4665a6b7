// Documents are freed on a thread of their own once read or written. A document shares the
// caller's bytes until it is freed, which is how these tests see whether it still exists.
#include "pdf/pdf_document.h"
#include "pdf/pdf_outline_service.h"

#include "support/manual_pdf.h"
#include "support/outline_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quirewell {
namespace {

// Whether some document still holds the bytes.
bool stillHeld(const QByteArray& bytes) {
    return !bytes.isDetached();
}

TEST(DocumentRelease, ReadingAndWritingFreeTheirDocumentAfterReturningAndNotDuringAHold) {
    const QByteArray manual = testing::manualPdf(testing::smallManual());
    const OutlineList outline = PdfOutlineService::load(manual).outline;
    const std::vector<std::pair<std::string, std::function<void(const QByteArray&)>>> cases = {
        {"load", [](const QByteArray& bytes) { PdfOutlineService::load(bytes); }},
        {"write",
         [&](const QByteArray& bytes) {
             PdfOutlineService::writeOutlinesSync(bytes, outline, true);
         }},
        {"append",
         [&](const QByteArray& bytes) {
             PdfOutlineService::writeOutlinesSync(bytes, outline, false);
         }},
    };
    for (const auto& [name, use] : cases) {
        SCOPED_TRACE(name);
        QByteArray bytes = manual;
        bytes.detach(); // its own copy, shared with nobody yet
        {
            std::optional<PdfDocument::ReleaseHold> outer(std::in_place);
            std::optional<PdfDocument::ReleaseHold> inner(std::in_place);
            use(bytes);
            inner.reset();
            // Freeing would take a few milliseconds; a hold must keep it from starting at all.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            EXPECT_TRUE(stillHeld(bytes)) << "freed while a hold was kept";
        }
        PdfDocument::waitForReleases();
        EXPECT_FALSE(stillHeld(bytes)) << "never freed";
    }
}

TEST(DocumentRelease, ThreadsReadingAndWritingAtOnceGetTheirOwnResults) {
    const QByteArray manual = testing::manualPdf(testing::smallManual());
    const OutlineList outline = PdfOutlineService::load(manual).outline;
    const std::string expected = testing::printOutline(outline);
    std::vector<std::string> results(3);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int run = 0; run < 15; ++run) {
                const QByteArray written =
                    PdfOutlineService::writeOutlinesSync(manual, outline, true);
                results[t] = testing::printOutline(PdfOutlineService::load(written).outline);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    PdfDocument::waitForReleases();
    for (const std::string& result : results) {
        EXPECT_EQ(result, expected);
    }
}

} // namespace
} // namespace quirewell
