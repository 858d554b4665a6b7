#pragma once

#include "model/outline_item.h"
#include "model/page_labels.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace quirewell {

// The file a draft was made for, as it was when it was opened: a draft is applied only to
// that file, and these tell a changed or another file at the same path cheaply.
struct DraftSourceFile {
    qint64 size = 0;
    QDateTime modifiedAt;

    bool operator==(const DraftSourceFile&) const = default;
    // What the file at the path is now; none when it cannot be looked at.
    static std::optional<DraftSourceFile> of(const QString& path);
};

// A snapshot of the outline being edited for one PDF, kept so that work survives a crash.
struct OutlineDraft {
    int schemaVersion = 1;
    QDateTime savedAt;
    std::optional<QString> path; // a draft without a path is never stored
    int pageCount = 0;
    std::optional<DraftSourceFile> file; // none in drafts written before it was recorded
    bool replaceExistingOutlines = true;
    bool typePrintedPageNumbers = false;   // plain numbers typed in page fields are printed ones
    std::optional<PageLabels> pageLabels;  // printed page numbers the user gave, when changed
    std::optional<bool> showOutlineOnOpen; // the document's setting, when the user changed it
    OutlineList outline;                   // shares the items it was given
    // Whether the outline tells which items came from which entries of the file; drafts
    // written before it did are paired with the file's outline by position.
    bool hasOrigins = true;

    Json toJson() const;
    // Lenient about missing values, strict about wrong types (TypeError); an outline nested
    // deeper than kMaxOutlineDepth fails (std::invalid_argument).
    static OutlineDraft fromJson(const Json& map);

    // How the file found at the draft's path differs from the one the draft was made for, in
    // words ("it had 99 pages, the file has 3"); none when nothing tells them apart.
    std::optional<QString> differenceFrom(int pageCount,
                                          const std::optional<DraftSourceFile>& now) const;
};

// A draft file that was found but could not be used, for the user to be told.
struct DraftProblem {
    QString file;         // where it is now: a damaged file has been set aside there
    QString documentName; // the document it is the draft of, as far as the file tells
    QString error;        // what is wrong
    // Damaged (not valid JSON, values of the wrong types, nested too deep) and set aside under
    // another name, so that nothing is lost and it is not read again; otherwise written by
    // another version, and left as it is.
    bool damaged = true;
    std::optional<QString> path; // the document's path, when the file gave it
    QString readFrom;            // where it was found

    // "The recovery draft of Report.pdf could not be read (...). It is kept as ..."
    QString message() const;
};

// What reading the drafts found.
struct StoredDrafts {
    std::vector<OutlineDraft> drafts; // one a document
    std::vector<DraftProblem> problems;

    // The newest draft, by the time it was saved.
    std::optional<OutlineDraft> newest() const;
    // The draft of the path, and the problem with its file if it could not be read.
    std::optional<OutlineDraft> forPath(const QString& path) const;
    std::optional<DraftProblem> problemFor(const QString& path) const;
};

// Drafts as JSON files under the documents folder D: one file a document in D/quirewell/drafts,
// plus two older layouts (D/quirewell/outline-drafts.json, D/quirewell/outline-draft.json) that
// are read, and folded into per-document files by the next remove. Stateless; every operation
// works on disk, off the interface thread.
// A draft file set aside in the drafts folder, for the user to bring back.
struct SetAsideDraft {
    QString file;         // where it is
    QString reason;       // why it was set aside, in words: "kept aside by your choice"
    QString documentName; // the document it is the draft of, as far as the file tells
    QDateTime savedAt;    // the draft's time, else the file's
    bool damaged = false; // set aside because it could not be read, not for its version
    std::optional<OutlineDraft> draft; // when this version can read it
};

class OutlineDraftStore {
public:
    // The per-document draft files set aside (".set-aside", ".unreadable", ".other-version",
    // with a number after it for a second of one name), newest first.
    static QCoro::Task<std::vector<SetAsideDraft>> setAsideDrafts();
    // One draft a document, per-document files first, then the collection, then the legacy
    // file. A file that cannot be read is said in the problems: a damaged one is set aside
    // first (renamed with ".unreadable" added), one written by another version is left as it
    // is, until a draft of its document is written, and its drafts are not used.
    static QCoro::Task<StoredDrafts> loadAll();
    // The newest draft of all.
    static QCoro::Task<std::optional<OutlineDraft>> load();
    static QCoro::Task<std::optional<OutlineDraft>> loadForPath(QString path);
    // Takes the values of the draft's outline before it returns to the event loop, for the
    // outline may change after; encodes and writes them on the background.
    // A file at the draft's place that this version cannot read, or that another version
    // wrote, is never written over: it is set aside first (".unreadable", ".other-version"
    // added), and said in the problem given back.
    static QCoro::Task<std::optional<DraftProblem>> save(const OutlineDraft& draft);
    // Deletes the document's draft and moves every other draft into its own file. Gives the
    // problems met on the way, as loadAll does.
    static QCoro::Task<std::vector<DraftProblem>> remove(QString path);
    // Renames the document's draft file with ".set-aside" added, so that it is no longer read,
    // and gives its new place; none when it has no file of its own.
    static QCoro::Task<std::optional<QString>> setAside(QString path);

    // The user's documents folder, or a fallback from APPDATA, LOCALAPPDATA, USERPROFILE or a
    // temporary folder when the platform knows none, made once for the program's run so that
    // its drafts are found again.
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
