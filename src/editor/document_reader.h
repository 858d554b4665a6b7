#pragma once

#include "model/page_labels.h"

#include "model/outline_snapshot.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstddef>
#include <memory>
#include <optional>

namespace quirewell {

// Reads a PDF off the interface thread for the editor. The outline comes back as its values,
// so the items are made on the interface thread.
class DocumentReading;

class DocumentReader {
public:
    struct Document {
        QByteArray bytes;
        int pageCount = 0;
        OutlineSnapshot outline;
        QStringList warnings; // damage found while reading, for the user
        PageLabels pageLabels;
        bool showOutlineOnOpen = false; // the catalog's /PageMode is /UseOutlines
    };

    // The given bytes, or else the file at path; throws when neither is given, and
    // PdfPasswordError when the PDF needs a password that the one given is not.
    static QCoro::Task<Document> read(std::optional<QString> path, std::optional<QByteArray> bytes,
                                      std::string password = {});

    // One step of a reading in parts, in this order: the document opened, its top level, the
    // top-level items whole (in one step or more), done.
    struct Step {
        enum class Kind { opened, topLevel, whole, done };
        Kind kind = Kind::opened;
        // opened: the document without its outline. done: its warnings, or the whole document
        // read anew, outline and all, where the parts may not be what a whole reading gives
        // (`readAnew`); that replaces whatever the parts gave.
        Document document;
        bool readAnew = false;
        // topLevel: the top-level items, each without what is below it. whole: the top-level
        // items from place `from` on, each with everything below it and its origin.
        OutlineSnapshot outline;
        std::size_t from = 0;
        std::size_t topLevelCount = 0; // topLevel and whole: how many the top level has
    };

    // As read, in steps.
    static std::unique_ptr<DocumentReading>
    start(std::optional<QString> path, std::optional<QByteArray> bytes, std::string password = {});
};

// A reading under way (DocumentReader::start), its steps handed to the interface thread as they
// come, so that a big outline shows as it is read. Letting it go stops the reading at its next
// part.
class DocumentReading : public QObject {
    Q_OBJECT
public:
    ~DocumentReading() override;
    // The next step; throws what stopped the reading, PdfPasswordError among it. Nothing is
    // asked for after done.
    QCoro::Task<DocumentReader::Step> next();
    // What the reading thread shares with this one.
    struct Channel;

private:
    friend class DocumentReader;
    DocumentReading();
    // Resumes next() where it waits for a step.
    void _wake();
    struct Arrival {
        DocumentReading* reading;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) noexcept {
            reading->_waiting = waiting;
        }
        void await_resume() const noexcept {}
    };
    std::shared_ptr<Channel> _channel;
    std::coroutine_handle<> _waiting;
};

} // namespace quirewell
