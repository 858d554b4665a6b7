#pragma once

#include "model/outline_item.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace quirewell {

// A snapshot of the outline being edited for one PDF, kept so that work survives a crash.
struct OutlineDraft {
    int schemaVersion = 1;
    QDateTime savedAt;
    std::optional<QString> path; // a draft without a path is never stored
    int pageCount = 0;
    bool replaceExistingOutlines = true;
    OutlineList outline; // shares the items it was given

    Json toJson() const;
    // Lenient about missing values, strict about wrong types (TypeError).
    static OutlineDraft fromJson(const Json& map);
};

// Drafts as JSON files under the documents folder D: one file a document in D/quirewell/drafts,
// plus two older layouts (D/quirewell/outline-drafts.json, D/quirewell/outline-draft.json) that
// are read, and folded into per-document files by the next remove. Stateless; every operation
// works on disk, off the interface thread.
class OutlineDraftStore {
public:
    // One draft a document, per-document files first, then the collection, then the legacy
    // file. A file that cannot be read is skipped and left as it is.
    static QCoro::Task<std::vector<OutlineDraft>> loadAll();
    // The newest draft of all.
    static QCoro::Task<std::optional<OutlineDraft>> load();
    static QCoro::Task<std::optional<OutlineDraft>> loadForPath(QString path);
    // Encodes the draft before it returns to the event loop: the outline may change after.
    static QCoro::Task<> save(const OutlineDraft& draft);
    // Deletes the document's draft and moves every other draft into its own file.
    static QCoro::Task<> remove(QString path);

    // The user's documents folder, or a fallback from APPDATA, LOCALAPPDATA, USERPROFILE or a
    // new temporary folder when the platform knows none.
    static QString applicationDocumentsDirectory();
    static QString fallbackDocumentsDirectory();
    static QString draftsDirectory();
    static QString collectionFile();
    static QString legacyFile();
    static QString fileForPath(const QString& path);
    // The key under which a document's draft is found, and its hash in the file name.
    static QString pathKey(const QString& path);
    static QString pathHash(const QString& path);
};

} // namespace quirewell
