#pragma once

#include "model/text_layout.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace poppler {
class document;
}

namespace quirewell {

// The text of a PDF's pages with its layout, read with poppler. One reader is used by one thread
// at a time; readPages reads on several, each with a document of its own.
class PageTextReader {
public:
    // Throws std::runtime_error when the file cannot be opened.
    PageTextReader(QByteArray bytes, const std::string& password);
    ~PageTextReader();
    PageTextReader(const PageTextReader&) = delete;
    PageTextReader& operator=(const PageTextReader&) = delete;

    int pageCount() const;
    // Page `page`, 1-based; an empty page for one out of range. Fonts cost about twice the time:
    // ask for them only where they decide.
    PageText read(int page, bool fonts) const;
    // The page's lines in reading order, one a line.
    QString plainText(int page) const;

    // Pages read on up to `threads` threads (0: one a core), in the order given. Stops early,
    // leaving the rest empty, once `cancelled` is set.
    static std::vector<PageText> readPages(const QByteArray& bytes, const std::string& password,
                                           const std::vector<int>& pages, bool fonts,
                                           int threads = 0,
                                           const std::atomic<bool>* cancelled = nullptr);

    // Runs `work` on `threads` threads, this one among them (at least one), each with a reader
    // of its own; the first failure is thrown once all have ended.
    static void withReaders(const QByteArray& bytes, const std::string& password, int threads,
                            const std::function<void(const PageTextReader&)>& work);

private:
    QByteArray _bytes; // poppler reads from it for as long as the document lives
    std::unique_ptr<poppler::document> _document;
};

} // namespace quirewell
