#pragma once

#include "model/outline_item.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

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

// The recent-documents list in D/quirewell/recent-documents.json: newest first, at most eight,
// one entry a document. Stateless; each operation reads and rewrites the file off the
// interface thread. A file that is not valid JSON, or is a list of another version or shape
// (UnknownListError), fails every operation and is never written over.
class RecentDocumentsStore {
public:
    static constexpr int maxEntries = 8;

    static QCoro::Task<std::vector<RecentDocument>> load();
    // Puts the document first with the current time; returns the list as written.
    static QCoro::Task<std::vector<RecentDocument>> record(QString path, int pageCount);
    static QCoro::Task<> remove(QString path);

    // Where the list is stored.
    static QString file();

private:
    static QCoro::Task<> _save(const std::vector<RecentDocument>& documents);
};

} // namespace quirewell
