#pragma once

#include "model/outline_item.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace quirewell {

// A PDF loaded or saved recently.
struct RecentDocument {
    QString path;
    int pageCount = 0;
    QDateTime lastOpenedAt;

    Json toJson() const;
    // Missing values read as empty, 0 and the epoch; wrong types throw TypeError.
    static RecentDocument fromJson(const Json& map);
};

// A list file of a version or shape this program does not know, such as one a newer version
// wrote: it is left as it is.
class UnknownListError : public std::runtime_error {
public:
    explicit UnknownListError(const QString& file);
};

// The list as read or written, and what happened to a damaged one on the way.
struct RecentList {
    std::vector<RecentDocument> documents;
    // Said once: a list that could not be read (not JSON, values of the wrong types) was set
    // aside, byte for byte, and a new one started in its place.
    std::optional<QString> setAside;
};

// The recent-documents list in D/quirewell/recent-documents.json: newest first, at most eight,
// one entry a document. Stateless; each operation reads and rewrites the file off the
// interface thread. A list of another version or shape (UnknownListError) fails every
// operation and is never written over; a damaged one is set aside (".unreadable" added) by the
// first operation that meets it, which goes on with an empty list.
class RecentDocumentsStore {
public:
    static constexpr int maxEntries = 8;

    static QCoro::Task<RecentList> load();
    // Puts the document first with the current time; gives the list as written.
    static QCoro::Task<RecentList> record(QString path, int pageCount);
    // Gives what load() said of a damaged list.
    static QCoro::Task<std::optional<QString>> remove(QString path);

    // Where the list is stored.
    static QString file();

private:
    static QCoro::Task<> _save(const std::vector<RecentDocument>& documents);
};

} // namespace quirewell
