/*
 * Reads a PDF on a background thread, either into one finished Document or as a queue of steps.
 * For the stepwise form, start() hands the reading thread a shared Channel; readInSteps pushes
 * steps into it, and next() takes them out on the interface thread in the order pushed. An empty
 * queue suspends next() until a queued _wake() resumes it. The Channel's mutex guards the queue
 * and the back pointer, and its stopped flag carries the end of the DocumentReading back to the
 * reader.
 */
#include "editor/document_reader.h"

#include "model/run_in_background.h"
#include "pdf/pdf_outline_service.h"
#include "store/whole_file.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <variant>

namespace quirewell {

namespace {

// The given bytes, or else the file at path.
QByteArray bytesToRead(const std::optional<QString>& path, const std::optional<QByteArray>& bytes) {
    if (bytes) {
        return *bytes;
    }
    if (path) {
        return WholeFile::read(*path);
    }
    // Thrown on the background thread. In the stepwise reading it is caught there and comes out of
    // next(), not out of start().
    throw std::invalid_argument("no file was given to load");
}

DocumentReader::Document documentOf(const QByteArray& bytes, const LoadedPdf& loaded) {
    DocumentReader::Document read;
    read.bytes = bytes;
    read.pageCount = loaded.pageCount;
    read.outline = OutlineSnapshot(loaded.outline);
    read.pageLabels = loaded.pageLabels;
    read.showOutlineOnOpen = loaded.showOutlineOnOpen;
    for (const auto& warning : loaded.warnings) {
        read.warnings.push_back(QString::fromStdString(warning));
    }
    return read;
}

} // namespace

QCoro::Task<DocumentReader::Document> DocumentReader::read(std::optional<QString> path,
                                                           std::optional<QByteArray> bytes,
                                                           std::string password) {
    return runInBackground(
        [path = std::move(path), bytes = std::move(bytes), password = std::move(password)] {
            const QByteArray read = bytesToRead(path, bytes);
            return documentOf(read, PdfOutlineService::load(read, password));
        });
}

// What the reading thread and the interface thread share: the steps not taken yet, and the
// DocumentReading to wake while there is one.
struct DocumentReading::Channel {
    using Step = DocumentReader::Step;
    std::mutex mutex;
    std::deque<std::variant<Step, std::exception_ptr>> steps;
    DocumentReading* reading = nullptr;
    // Atomic because the reader polls it without taking the mutex.
    std::atomic<bool> stopped{false};

    void push(std::variant<Step, std::exception_ptr> step) {
        const std::lock_guard lock(mutex);
        steps.push_back(std::move(step));
        // Under the lock, so that the DocumentReading cannot go meanwhile; the call runs on its
        // thread, and not at all once it is gone.
        if (reading != nullptr) {
            QMetaObject::invokeMethod(
                reading, [to = reading] { to->_wake(); }, Qt::QueuedConnection);
        }
    }
};

DocumentReading::DocumentReading() : _channel(std::make_shared<Channel>()) {
    _channel->reading = this;
}

DocumentReading::~DocumentReading() {
    const std::lock_guard lock(_channel->mutex);
    _channel->reading = nullptr;
    _channel->stopped = true;
}

QCoro::Task<DocumentReader::Step> DocumentReading::next() {
    // Loops because a wake can find nothing. If a step is taken before its queued wake has run,
    // the following next() finds the queue empty and waits, that old wake resumes it, and it must
    // look and wait again.
    for (;;) {
        std::optional<std::variant<DocumentReader::Step, std::exception_ptr>> taken;
        {
            // The lock ends with this block, so the mutex is not held across the suspension below,
            // where it would block push() on the reading thread.
            const std::lock_guard lock(_channel->mutex);
            if (!_channel->steps.empty()) {
                taken = std::move(_channel->steps.front());
                _channel->steps.pop_front();
            }
        }
        if (taken) {
            if (auto* error = std::get_if<std::exception_ptr>(&*taken)) {
                std::rethrow_exception(*error);
            }
            co_return std::get<DocumentReader::Step>(std::move(*taken));
        }
        // Steps are pushed from the other thread and announced through this thread's events,
        // which cannot run between the look above and the wait. Not a signal awaited: a second
        // announcement queued before the first is taken would reach a wait already over.
        co_await Arrival{this};
    }
}

void DocumentReading::_wake() {
    // The handle is cleared before resuming, since the coroutine may wait again and store a new
    // one during resume(). A wake with nobody waiting does nothing; the step stays queued for the
    // next call.
    if (const std::coroutine_handle<> waiting = std::exchange(_waiting, nullptr)) {
        waiting.resume();
    }
}

namespace {

void readInSteps(const std::shared_ptr<DocumentReading::Channel>& channel,
                 const std::optional<QString>& path, const std::optional<QByteArray>& given,
                 const std::string& password);

} // namespace

std::unique_ptr<DocumentReading> DocumentReader::start(std::optional<QString> path,
                                                       std::optional<QByteArray> bytes,
                                                       std::string password) {
    // make_unique could not reach the private constructor. The task below captures the channel and
    // not this object, so the reading can be destroyed while the task still runs.
    std::unique_ptr<DocumentReading> reading(new DocumentReading);
    ++backgroundWorkStarted();
    // From a plain function: g++ 12 mishandles lambda captures made inside a coroutine.
    (void)QtConcurrent::run(
        &backgroundPool(),
        [channel = reading->_channel, path = std::move(path), bytes = std::move(bytes),
         password = std::move(password)] { readInSteps(channel, path, bytes, password); });
    return reading;
}

namespace {

// Whichever way the reading ends, the last thing pushed is a done step or an exception, so a
// waiting next() gets an answer.
void readInSteps(const std::shared_ptr<DocumentReading::Channel>& channel,
                 const std::optional<QString>& path, const std::optional<QByteArray>& given,
                 const std::string& password) {
    using Step = DocumentReader::Step;
    try {
        const QByteArray bytes = bytesToRead(path, given);
        std::size_t topLevelCount = 0;
        PdfOutlineService::Parts parts;
        parts.head = [&](LoadedPdf head) {
            Step step;
            step.document = documentOf(bytes, head);
            channel->push(std::move(step));
        };
        parts.topLevel = [&](OutlineList items) {
            Step step;
            step.kind = Step::Kind::topLevel;
            step.outline = OutlineSnapshot(items);
            step.topLevelCount = topLevelCount = items.size();
            channel->push(std::move(step));
        };
        parts.whole = [&](std::size_t from, OutlineList items) {
            Step step;
            step.kind = Step::Kind::whole;
            step.outline = OutlineSnapshot(items);
            // With a top level of 50, ten items from place 20 stand for places 20 to 29, while
            // topLevelCount still says 50.
            step.from = from;
            step.topLevelCount = topLevelCount;
            channel->push(std::move(step));
        };
        parts.stopped = [&] { return channel->stopped.load(); };
        PdfOutlineService::PartsRead read = PdfOutlineService::loadInParts(bytes, password, parts);
        Step done;
        done.kind = Step::Kind::done;
        // Without a whole re-read, the done step's document carries warnings and nothing else; its
        // bytes, page count and outline are defaults and must not replace those of the earlier
        // steps.
        if (read.whole) {
            done.readAnew = true;
            done.document = documentOf(bytes, *read.whole);
        } else {
            for (const auto& warning : read.warnings) {
                done.document.warnings.push_back(QString::fromStdString(warning));
            }
        }
        channel->push(std::move(done));
    } catch (...) {
        // Keeps the exception's own type, so PdfPasswordError can still be caught as such after
        // next() rethrows it.
        channel->push(std::current_exception());
    }
}

} // namespace

} // namespace quirewell
