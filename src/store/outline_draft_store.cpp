/*
 * Keeps crash-recovery drafts of outlines as JSON files, and finds, reads, writes, deletes and
 * sets them aside. A load gathers raw JSON on a background thread, draftsOf turns each file into
 * drafts or one problem, and DraftMap joins the files into one draft a document. Damaged files are
 * renamed before a load gives its result, so problems tell where a file is now and where it was
 * read from. Saving looks at the file already in place before it writes. Nothing is cached between
 * calls: the disk is the shared state, and the document's path key ties drafts, problems and files
 * together.
 */
#include "store/outline_draft_store.h"

#include "model/json_fields.h"
#include "model/outline_snapshot.h"
#include "model/run_in_background.h"
#include "model/type_error.h"
#include "store/iso_time.h"
#include "store/json_file.h"
#include "store/path_rules.h"
#include "store/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>

namespace quirewell {

namespace {

// Both names are stored inside the files. If one changed, files already on disk would still begin
// with "quirewell." and so be reported as another version's, not read.
const char* const kDraftSchema = "quirewell.outlineDraft";
const char* const kCollectionSchema = "quirewell.outlineDrafts";

// The value under key when it is present and not null, else nullptr.
const Json* valueAt(const Json& map, const char* key) {
    return JsonFields(map, {}).value(key);
}

// The type is tested before get_ref, which throws on a value that is not a string. A "schema" of 5
// therefore counts as no match instead of ending the read.
bool hasSchema(const Json& json, const char* schema) {
    const Json* value = json.is_object() ? valueAt(json, "schema") : nullptr;
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == schema;
}

// One file the worker read: its JSON, or why it could not be read.
struct StoredFile {
    QString path;
    // Empty exactly when reading failed, with the reason in error. draftsOf decides by this field
    // and not by the text.
    std::optional<Json> json;
    QString error;
};

// What the worker reads; drafts are made from it on the interface thread.
struct StoredFiles {
    std::vector<StoredFile> draftFiles; // *.json of the drafts folder, in name order
    std::optional<StoredFile> collection;
    std::optional<StoredFile> legacy;
};

// Worked out by the caller before the background work starts, so the worker gets plain values and
// looks up no folders itself.
struct Paths {
    QString drafts;
    QString collection;
    QString legacy;
};

Paths currentPaths() {
    return {OutlineDraftStore::draftsDirectory(), OutlineDraftStore::collectionFile(),
            OutlineDraftStore::legacyFile()};
}

// None for a file that is missing.
std::optional<StoredFile> readOptional(const QString& path) {
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    StoredFile file{path, std::nullopt, {}};
    // A failure becomes text in the result, so one bad file does not stop the others from being
    // read.
    try {
        file.json = JsonFile::read(path);
    } catch (const std::exception& e) {
        file.error = QString::fromUtf8(e.what());
    }
    return file;
}

const QRegularExpression& draftName() {
    // "draft-0a1b2c3d-Report.json" matches and captures "Report". The static is built once even if
    // two threads come here first, which matters as both the worker and the interface thread use
    // it.
    static const QRegularExpression name(QStringLiteral("^draft-[0-9a-f]{8}-(.+)\\.json$"));
    return name;
}

bool namedLikeADraft(const QString& fileName) {
    return draftName().match(fileName).hasMatch();
}

StoredFiles readStoredFiles(const Paths& paths) {
    StoredFiles files;
    const QDir folder(paths.drafts);
    if (folder.exists()) {
        // Hidden files are listed too, and subfolders are not entered. Name order makes the
        // outcome repeatable when two files hold drafts of one document: the later name wins in
        // readDrafts.
        const auto entries = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // The ending also keeps out files set aside earlier:
            // "draft-0a1b2c3d-Report.json.unreadable" does not end in ".json", so it is not read
            // again.
            if (!entry.fileName().toLower().endsWith(QStringLiteral(".json"))) {
                continue;
            }
            std::optional<StoredFile> file = readOptional(entry.filePath());
            // A well-formed file of another kind is none of ours, unless it is named as a
            // draft is: then it is where a draft belongs, and said.
            if (file && (!file->json || hasSchema(*file->json, kDraftSchema) ||
                         namedLikeADraft(entry.fileName()))) {
                files.draftFiles.push_back(std::move(*file));
            }
        }
    }
    files.collection = readOptional(paths.collection);
    files.legacy = readOptional(paths.legacy);
    return files;
}

// Why a file of ours is set aside, in the name it is set aside as: the user chose to keep a
// draft aside, or this version cannot read the file, or another version wrote it.
const char* const kSetAside = ".set-aside";
// These endings are matched again by the pattern in readSetAsideDrafts, which has them spelled
// out. A new or changed one has to be put in both places, or its files are no longer listed.
const char* const kUnreadable = ".unreadable";
const char* const kOtherVersion = ".other-version";

// Sets each file aside with `why` added; gives the new places, in order.
QStringList setAsideFiles(const QStringList& files, const QString& why) {
    QStringList places;
    for (const QString& file : files) {
        places << WholeFile::setAside(file, why);
    }
    return places;
}

// Drafts in insertion order, one a path key.
class DraftMap {
public:
    // The first draft of a key fixes its place in the order; a later one takes over that place if
    // replace is true and is dropped otherwise. A draft without a path has no key and is left out,
    // so what take() gives has a path in each draft.
    void put(OutlineDraft draft, bool replace) {
        if (!draft.path) {
            return;
        }
        const QString key = OutlineDraftStore::pathKey(*draft.path);
        const auto it = _index.find(key);
        if (it == _index.end()) {
            _index.emplace(key, _drafts.size());
            _drafts.push_back(std::move(draft));
        } else if (replace) {
            _drafts[it->second] = std::move(draft);
        }
    }
    // Empties the list but not the index, so this is the last call on a map: a put after it would
    // look up places that are gone.
    std::vector<OutlineDraft> take() { return std::move(_drafts); }

private:
    std::vector<OutlineDraft> _drafts;
    // Path key to position in _drafts. Positions stay right when the vector grows and moves its
    // elements, where pointers would not.
    std::unordered_map<QString, std::size_t> _index;
};

// What one file gave: its drafts, or why it gave none.
struct FileDrafts {
    std::vector<OutlineDraft> drafts;
    std::optional<DraftProblem> problem;
};

// The document a draft file names, as far as the file tells: the path inside it, else the
// base name its file name was made from ("draft-<hash>-<name>.json").
void nameTheDocument(DraftProblem& problem, const StoredFile& file) {
    if (file.json && file.json->is_object()) {
        const Json* source = valueAt(*file.json, "sourcePdf");
        const Json* path =
            source != nullptr && source->is_object() ? valueAt(*source, "path") : nullptr;
        // Only a path found inside the file sets problem.path. A name taken from the file name
        // gives documentName alone, and problemFor then has to match by readFrom.
        if (path != nullptr && path->is_string()) {
            problem.path = QString::fromStdString(path->get<std::string>());
            problem.documentName = PathRules::baseName(*problem.path);
            return;
        }
    }
    const QRegularExpressionMatch match = draftName().match(QFileInfo(file.path).fileName());
    if (match.hasMatch()) {
        problem.documentName = match.captured(1);
    }
}

// The drafts of one file, all or none: a file with one unreadable draft gives none.
FileDrafts draftsOf(const StoredFile& file, bool isCollection) {
    // The problem is filled in from the start and handed over only on the ways out that fail. Its
    // damaged flag starts as true, so a branch that does not clear it leads to the file being set
    // aside by readDrafts.
    FileDrafts result;
    DraftProblem problem;
    problem.file = file.path;
    problem.readFrom = file.path;
    nameTheDocument(problem, file);
    if (!file.json) {
        problem.error = file.error;
        result.problem = std::move(problem);
        return result;
    }
    const Json& json = *file.json;
    // A missing, null or non-integer version passes here; a wrong type is left for fromJson to
    // judge. Only an integer other than 1 marks the file as another version's.
    const auto versionKnown = [&] {
        const Json* version = json.is_object() ? valueAt(json, "schemaVersion") : nullptr;
        return version == nullptr || !version->is_number_integer() || *version == 1;
    };
    const bool isDraft = hasSchema(json, kDraftSchema);
    const bool isCollectionOfDrafts = isCollection && hasSchema(json, kCollectionSchema);
    // A file of ours has a schema of ours, whatever its version; anything else where a draft
    // belongs is none.
    const Json* schema = json.is_object() ? valueAt(json, "schema") : nullptr;
    // A file with the schema "other.thing" under a draft's name ends here and counts as damaged.
    // One with "quirewell.outlineDraft" and version 2 passes on to the next test, which leaves it
    // undamaged. The collection skips this test, so a wrong schema there is put down to another
    // version.
    if (!isCollection && (schema == nullptr || !schema->is_string() ||
                          !schema->get_ref<const std::string&>().starts_with("quirewell."))) {
        problem.error = QStringLiteral("it is not a recovery draft");
        result.problem = std::move(problem);
        return result;
    }
    if ((!isDraft && !isCollectionOfDrafts) || !versionKnown() ||
        (isCollectionOfDrafts &&
         (valueAt(json, "drafts") == nullptr || !valueAt(json, "drafts")->is_array()))) {
        // Written by another version, or by something else: it is none of ours to change.
        problem.damaged = false;
        problem.error = QStringLiteral("it was written by another version of Quirewell");
        result.problem = std::move(problem);
        return result;
    }
    try {
        if (isCollectionOfDrafts) {
            for (const Json& element : *valueAt(json, "drafts")) {
                // Elements that are not objects are passed over, while an object with a wrong
                // value in it throws and costs the whole file.
                if (element.is_object()) {
                    result.drafts.push_back(OutlineDraft::fromJson(element));
                }
            }
        } else {
            result.drafts.push_back(OutlineDraft::fromJson(json));
        }
    } catch (const std::exception& e) {
        // Drops the drafts read before the failing one. If the third of five fails, the first two
        // go as well, and the file is kept whole under a new name instead of being half used.
        result.drafts.clear();
        problem.error = QString::fromUtf8(e.what());
        result.problem = std::move(problem);
    }
    return result;
}

// Plain functions start the background work: see runInBackground.
QCoro::Task<StoredFiles> readStoredFilesInBackground() {
    // The paths are found while the lambda is being built, on the calling thread, and copied into
    // it. If no folder can be found, the exception comes from here and not from the worker.
    return runInBackground([paths = currentPaths()] { return readStoredFiles(paths); });
}

QCoro::Task<QStringList> setAsideInBackground(QStringList files, QString why) {
    return runInBackground(
        [files = std::move(files), why = std::move(why)] { return setAsideFiles(files, why); });
}

QCoro::Task<> writeFiles(std::vector<std::pair<QString, std::string>> files,
                         QStringList doomed = {}) {
    return runInBackground([files = std::move(files), doomed = std::move(doomed)] {
        // All writes come before the first deletion, and a failed write throws, so no file is
        // deleted unless each kept draft has reached its own file.
        for (const auto& [file, text] : files) {
            JsonFile::write(file, text);
        }
        for (const QString& file : doomed) {
            // A file that is already missing is no error: remove names up to three files without
            // checking which of them exist.
            if (QFile::exists(file) && !QFile::remove(file)) {
                throw std::runtime_error("cannot delete " + file.toStdString());
            }
        }
    });
}

// Reads every draft; the damaged files are set aside before this returns.
QCoro::Task<StoredDrafts> readDrafts() {
    StoredFiles files = co_await readStoredFilesInBackground();
    DraftMap map;
    StoredDrafts read;
    const auto take = [&](const StoredFile& file, bool isCollection, bool replace) {
        FileDrafts found = draftsOf(file, isCollection);
        for (auto& draft : found.drafts) {
            map.put(std::move(draft), replace);
        }
        if (found.problem) {
            read.problems.push_back(std::move(*found.problem));
        }
    };
    // The order and the replace flag decide which draft of a document wins. Per-document files
    // replace each other, while the collection and then the legacy file only fill gaps: a document
    // with its own file keeps that draft even if the collection holds another.
    for (const StoredFile& file : files.draftFiles) {
        take(file, false, true);
    }
    if (files.collection) {
        take(*files.collection, true, false);
    }
    if (files.legacy) {
        take(*files.legacy, false, false);
    }
    read.drafts = map.take();
    QStringList damaged;
    for (const DraftProblem& problem : read.problems) {
        if (problem.damaged) {
            damaged << problem.file;
        }
    }
    if (!damaged.isEmpty()) {
        const QStringList places =
            co_await setAsideInBackground(damaged, QString::fromLatin1(kUnreadable));
        // places has one entry for each damaged problem, in the same order, so both loops must use
        // the same test. With problems A damaged, B of another version and C damaged, places[0]
        // goes to A and places[1] to C, and B keeps its file.
        int next = 0;
        for (DraftProblem& problem : read.problems) {
            if (problem.damaged) {
                problem.file = places[next++];
            }
        }
    }
    co_return read;
}

} // namespace

// A folder or a missing file gives none, and differenceFrom then compares page counts only. The
// time is taken in UTC, so it does not depend on the machine's zone.
std::optional<DraftSourceFile> DraftSourceFile::of(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return std::nullopt;
    }
    return DraftSourceFile{info.size(), info.lastModified().toUTC()};
}

Json OutlineDraft::toJson() const {
    Json json = Json::object();
    json["schema"] = kDraftSchema;
    // Writes the draft's own version and time, not fresh ones, so a draft that remove moves to
    // another file keeps its age for newest().
    json["schemaVersion"] = schemaVersion;
    json["savedAt"] = IsoTime::format(savedAt).toStdString();
    Json source = Json::object();
    source["path"] = path ? Json(path->toStdString()) : Json(nullptr);
    source["pageCount"] = pageCount;
    if (file) {
        source["file"] =
            Json::object({{"size", file->size},
                          {"modifiedAt", IsoTime::format(file->modifiedAt).toStdString()}});
    }
    json["sourcePdf"] = std::move(source);
    json["options"] = Json::object({{"replaceExistingOutlines", replaceExistingOutlines},
                                    {"typePrintedPageNumbers", typePrintedPageNumbers}});
    // Left out when the user did not change the setting, so that reading it back gives none and
    // not false. The page labels and the source file are treated the same way.
    if (showOutlineOnOpen) {
        json["options"]["showOutlineOnOpen"] = *showOutlineOnOpen;
    }
    if (pageLabels) {
        json["pageLabels"] = pageLabels->toJson();
    }
    // Every item says where it came from, so that a draft whose items are all new is not taken
    // for one written before origins were kept.
    json["outline"] = OutlineItem::listToJson(outline, OriginKeys::all);
    return json;
}

OutlineDraft OutlineDraft::fromJson(const Json& map) {
    if (!map.is_object()) {
        throw TypeError("a draft must be a JSON object, not " + JsonFields::typeName(map));
    }
    const JsonFields fields(map, "a draft's");
    const JsonFields source(fields.objectOrEmpty("sourcePdf"), "a draft's \"sourcePdf\"");
    const JsonFields options(fields.objectOrEmpty("options"), "a draft's \"options\"");
    OutlineDraft draft;
    // Missing values get defaults: version 1, page count 0, existing outlines replaced. A page
    // count of 0 means unknown, and differenceFrom does not compare it.
    draft.schemaVersion = fields.integer("schemaVersion").value_or(1);
    const auto savedAt = fields.string("savedAt");
    draft.savedAt = savedAt ? IsoTime::parse(*savedAt) : IsoTime::epoch();
    draft.path = source.string("path");
    draft.pageCount = source.integer("pageCount").value_or(0);
    if (const Json* file = source.value("file"); file != nullptr && file->is_object()) {
        const JsonFields fileFields(*file, "a draft's source file");
        const Json* size = fileFields.value("size");
        const auto modifiedAt = fileFields.string("modifiedAt");
        if (size != nullptr && !size->is_number_integer()) {
            throw TypeError("a draft's source file \"size\" must be an integer or null, not " +
                            JsonFields::typeName(*size));
        }
        // Size and time are taken together or not at all. With one of them missing there is no
        // source file to compare, and the draft still loads.
        if (size != nullptr && modifiedAt) {
            draft.file = DraftSourceFile{size->get<qint64>(), IsoTime::parse(*modifiedAt)};
        }
    }
    draft.replaceExistingOutlines = options.boolean("replaceExistingOutlines").value_or(true);
    draft.typePrintedPageNumbers = options.boolean("typePrintedPageNumbers").value_or(false);
    draft.showOutlineOnOpen = options.boolean("showOutlineOnOpen");
    if (const Json* labels = fields.value("pageLabels")) {
        draft.pageLabels = PageLabels::fromJson(*labels);
    }
    // Without an "outline" the list stays empty and hasOrigins keeps its default of true, as there
    // are no items to pair by position.
    if (const Json* outline = fields.value("outline")) {
        draft.outline = OutlineItem::listFromJson(*outline);
        draft.hasOrigins = OutlineItem::jsonHasOrigins(*outline);
    }
    return draft;
}

std::optional<QString>
OutlineDraft::differenceFrom(int filePageCount, const std::optional<DraftSourceFile>& now) const {
    if (pageCount > 0 && filePageCount != pageCount) {
        // arg() fills the lowest number still open. For 99 pages against 3, the inner call puts 99
        // in %1 and the outer one 3 in %2. For a single page the text has just %1, so the outer
        // call puts the file's count there.
        return (pageCount == 1
                    ? QStringLiteral("it was made for a PDF of 1 page, and the file has %1")
                    : QStringLiteral("it was made for a PDF of %1 pages, and the file has %2")
                          .arg(pageCount))
            .arg(filePageCount);
    }
    if (file && now && file->size != now->size) {
        return QStringLiteral("the file has changed since: it had %1 bytes, it has %2")
            .arg(file->size)
            .arg(now->size);
    }
    // Reached only when the sizes agree. The times are compared as milliseconds since the epoch,
    // so the same instant held in two time zones is no difference.
    if (file && now &&
        file->modifiedAt.toMSecsSinceEpoch() != now->modifiedAt.toMSecsSinceEpoch()) {
        return QStringLiteral("the file has changed since: it was modified %1, now %2")
            .arg(IsoTime::format(file->modifiedAt), IsoTime::format(now->modifiedAt));
    }
    return std::nullopt;
}

QString DraftProblem::message() const {
    // Without a document name, as for a collection, the sentence is about the drafts in the file
    // and goes on in the plural.
    const QString which =
        documentName.isEmpty()
            ? QStringLiteral("The recovery drafts in ") + QFileInfo(readFrom).fileName()
            : QStringLiteral("The recovery draft of ") + documentName;
    // An undamaged file still in the place it was read from was only loaded. If the places differ,
    // writeDraft moved it to make room for a new draft, and the wording below says so.
    if (!damaged && file == readFrom) {
        return which +
               (documentName.isEmpty()
                    ? QStringLiteral(" were written by another version of Quirewell, and "
                                     "are left as they are: ")
                    : QStringLiteral(" was written by another version of Quirewell, and "
                                     "is left as it is: ")) +
               file;
    }
    if (!damaged) {
        return which +
               QStringLiteral(" was written by another version of Quirewell. It is kept as ") +
               file;
    }
    return which + QStringLiteral(" could not be read (") + error +
           QStringLiteral("). It is kept as ") + file;
}

std::optional<OutlineDraft> StoredDrafts::newest() const {
    if (drafts.empty()) {
        return std::nullopt;
    }
    // Of drafts saved at the same time the first in the list is given, which puts one from a
    // per-document file before one from the collection.
    return *std::max_element(
        drafts.begin(), drafts.end(),
        [](const OutlineDraft& a, const OutlineDraft& b) { return a.savedAt < b.savedAt; });
}

std::optional<OutlineDraft> StoredDrafts::forPath(const QString& path) const {
    const QString key = OutlineDraftStore::pathKey(path);
    for (const auto& draft : drafts) {
        if (draft.path && OutlineDraftStore::pathKey(*draft.path) == key) {
            return draft;
        }
    }
    return std::nullopt;
}

std::optional<DraftProblem> StoredDrafts::problemFor(const QString& path) const {
    const QString key = OutlineDraftStore::pathKey(path);
    const QString file = OutlineDraftStore::fileForPath(path);
    for (const auto& problem : problems) {
        // A file that is not valid JSON gives no path, so it is also known by the place where this
        // document's draft belongs. readFrom is compared and not file, which already points to the
        // new name once the file has been set aside.
        if ((problem.path && OutlineDraftStore::pathKey(*problem.path) == key) ||
            problem.readFrom == file) {
            return problem;
        }
    }
    return std::nullopt;
}

QCoro::Task<StoredDrafts> OutlineDraftStore::loadAll() {
    return readDrafts();
}

QCoro::Task<std::optional<OutlineDraft>> OutlineDraftStore::load() {
    co_return (co_await loadAll()).newest();
}

// The path is taken by value because the coroutine is suspended while the files are read, and a
// reference might not outlive that. All drafts are read for the one asked for, and damaged files
// of other documents are set aside on the way.
QCoro::Task<std::optional<OutlineDraft>> OutlineDraftStore::loadForPath(QString path) {
    co_return (co_await loadAll()).forPath(path);
}

namespace {

// Whether the file starts as this version writes its drafts; reads only that start, as this
// runs before every draft write.
bool startsAsOurDraft(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Has to match, byte for byte, how toJson and JsonFile::pretty begin a draft. If it does not
    // match a good draft, the file is read whole, found to have no problem and written over as
    // usual, so the cost is time and not data.
    static const QByteArray ours =
        QByteArray("{\n  \"schema\": \"") + kDraftSchema + "\",\n  \"schemaVersion\": 1,\n";
    return file.read(ours.size()) == ours;
}

// Writes the draft into the document's file. A file there that does not start as this
// version's drafts do is read whole first: one this version cannot read, or that another
// version wrote, is set aside by why before anything is written, and given back.
std::optional<DraftProblem> writeDraft(const QString& path, const std::string& text) {
    std::optional<DraftProblem> setAside;
    // A file that exists but cannot be opened also counts as not ours here. The full read then
    // fails, and the file is treated as damaged and renamed.
    if (QFile::exists(path) && !startsAsOurDraft(path)) {
        const std::optional<StoredFile> stored = readOptional(path);
        if (stored) {
            FileDrafts found = draftsOf(*stored, false);
            if (found.problem) {
                setAside = std::move(found.problem);
                // Only file gets the new place; readFrom keeps the old one, and message() tells
                // from the two that the file was moved.
                setAside->file =
                    setAsideFiles({path}, QString::fromLatin1(setAside->damaged ? kUnreadable
                                                                                : kOtherVersion))
                        .front();
            }
        }
    }
    JsonFile::write(path, text);
    return setAside;
}

} // namespace

QCoro::Task<std::optional<DraftProblem>> OutlineDraftStore::save(const OutlineDraft& draft) {
    if (!draft.path) {
        // save is a plain function, so the code below runs before it returns and the reference to
        // the draft is not held across a suspension. The finished task for a draft without a path
        // comes from a lambda that captures nothing, as captures would be gone once the lambda is
        // destroyed.
        return []() -> QCoro::Task<std::optional<DraftProblem>> { co_return std::nullopt; }();
    }
    // The outline's values are taken now, for it may change after; they are encoded and
    // written on the background, so that a big outline's draft holds up no keystroke.
    OutlineDraft values = draft;
    // The copied list shares its items with the outline being edited, so it must not go to the
    // worker. The snapshot's items take its place there.
    values.outline.clear();
    return runInBackground([file = fileForPath(*draft.path), values = std::move(values),
                            snapshot = OutlineSnapshot(draft.outline)]() mutable {
        values.outline = snapshot.items();
        return writeDraft(file, JsonFile::pretty(values.toJson()));
    });
}

QCoro::Task<std::vector<DraftProblem>> OutlineDraftStore::remove(QString path) {
    const QString key = pathKey(path);
    // By the time this gives its result, damaged files have been renamed, and the drafts that win
    // over their doubles are the only ones left to keep.
    StoredDrafts read = co_await readDrafts();
    // Everything is encoded before the worker starts; the kept drafts are written before any
    // older file goes, so a crash in between loses nothing. Older files that could not be read
    // are set aside or left as they are, never deleted.
    std::vector<std::pair<QString, std::string>> kept;
    for (const auto& draft : read.drafts) {
        if (!draft.path || pathKey(*draft.path) != key) {
            kept.emplace_back(fileForPath(*draft.path), JsonFile::pretty(draft.toJson()));
        }
    }
    QStringList doomed;
    // The collection and the legacy file go as well, since their remaining drafts now have files
    // of their own. If the collection holds X and Y and X is removed, Y is written to its file
    // first and then the collection is deleted. A file with a problem gave no drafts, so deleting
    // it would lose them.
    for (const QString& file : {fileForPath(path), collectionFile(), legacyFile()}) {
        const bool unread = std::any_of(read.problems.begin(), read.problems.end(),
                                        [&](const DraftProblem& p) { return p.readFrom == file; });
        if (!unread) {
            doomed << file;
        }
    }
    co_await writeFiles(std::move(kept), std::move(doomed));
    co_return std::move(read.problems);
}

namespace {

std::vector<SetAsideDraft> readSetAsideDrafts(const QString& folder) {
    std::vector<SetAsideDraft> found;
    // "draft-0a1b2c3d-Report.json.unreadable-2" gives the first name "draft-0a1b2c3d-Report.json",
    // the reason ".unreadable" and the number "-2", which is not used.
    static const QRegularExpression name(
        QStringLiteral("^(draft-[0-9a-f]{8}-.+\\.json)(\\.set-aside|\\.unreadable|"
                       "\\.other-version)(-[0-9]+)?$"));
    const auto entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch()) {
            continue;
        }
        const QString why = match.captured(2);
        SetAsideDraft aside;
        aside.file = entry.filePath();
        // The pattern lets just three endings through, so what is neither of the first two is
        // ".other-version".
        aside.reason = why == QLatin1String(kSetAside) ? QStringLiteral("kept aside by your choice")
                       : why == QLatin1String(kUnreadable) ? QStringLiteral("could not be read")
                                                           : QStringLiteral("written by another "
                                                                            "version of Quirewell");
        aside.savedAt = entry.lastModified();
        aside.damaged = why == QLatin1String(kUnreadable);
        StoredFile file{entry.filePath(), std::nullopt, {}};
        try {
            file.json = JsonFile::read(entry.filePath());
        } catch (const std::exception& e) {
            file.error = QString::fromUtf8(e.what());
        }
        // Read as the draft file it was, under its first name.
        StoredFile asDraft = file;
        // No file needs to exist under this name: draftsOf uses the path only as text, and needs
        // the first name to find the document's name in it when the JSON cannot be read.
        asDraft.path = entry.dir().filePath(match.captured(1));
        FileDrafts drafts = draftsOf(asDraft, false);
        // A file that still cannot be used stays in the list with its name, reason and time but
        // without a draft. One set aside by choice, or readable again, carries its draft.
        if (drafts.problem) {
            aside.documentName = drafts.problem->documentName;
        } else if (drafts.drafts.size() == 1 && drafts.drafts.front().path) {
            aside.draft = std::move(drafts.drafts.front());
            aside.documentName = PathRules::baseName(*aside.draft->path);
            // A draft's time that is not valid would upset the sorting, so the file's modification
            // time set above stays.
            if (aside.draft->savedAt.isValid()) {
                aside.savedAt = aside.draft->savedAt;
            }
        }
        found.push_back(std::move(aside));
    }
    // Files with equal times stay in name order, the order in which they were listed.
    std::stable_sort(
        found.begin(), found.end(),
        [](const SetAsideDraft& a, const SetAsideDraft& b) { return a.savedAt > b.savedAt; });
    return found;
}

} // namespace

QCoro::Task<std::vector<SetAsideDraft>> OutlineDraftStore::setAsideDrafts() {
    return runInBackground([folder = draftsDirectory()] { return readSetAsideDrafts(folder); });
}

QCoro::Task<std::optional<QString>> OutlineDraftStore::setAside(QString path) {
    const QString file = fileForPath(path);
    if (!QFile::exists(file)) {
        co_return std::nullopt;
    }
    QStringList files;
    files << file;
    const QStringList places =
        co_await setAsideInBackground(std::move(files), QString::fromLatin1(kSetAside));
    co_return places.front();
}

QString OutlineDraftStore::applicationDocumentsDirectory() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? fallbackDocumentsDirectory() : documents;
}

QString OutlineDraftStore::fallbackDocumentsDirectory() {
    // The first variable that is not empty wins. With APPDATA as "C:/a", the drafts end up in
    // "C:/a/Quirewell/quirewell/drafts".
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty()) {
        return QDir(appData).filePath(QStringLiteral("Quirewell"));
    }
    const QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    if (!localAppData.isEmpty()) {
        return QDir(localAppData).filePath(QStringLiteral("Quirewell"));
    }
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty()) {
        return QDir(profile).filePath(QStringLiteral("Documents/Quirewell"));
    }
    // One folder for the whole run: the drafts written there are found again until it ends.
    static const QString temporary = [] {
        QTemporaryDir fresh(QDir::temp().filePath(QStringLiteral("quirewell-XXXXXX")));
        // fresh is destroyed when the lambda returns and would delete the folder with it, so
        // automatic removal is turned off first.
        fresh.setAutoRemove(false);
        return fresh.isValid() ? fresh.path() : QString();
    }();
    // An empty result is kept in the static as well, so after one failure each later call that
    // gets this far throws without trying again.
    if (temporary.isEmpty()) {
        throw std::runtime_error("cannot create a folder for drafts in " +
                                 QDir::tempPath().toStdString());
    }
    return temporary;
}

QString OutlineDraftStore::draftsDirectory() {
    return QDir(applicationDocumentsDirectory()).filePath(QStringLiteral("quirewell/drafts"));
}

QString OutlineDraftStore::collectionFile() {
    return QDir(applicationDocumentsDirectory())
        .filePath(QStringLiteral("quirewell/outline-drafts.json"));
}

// Differs from the collection's name by one letter. This file holds a single draft and is read as
// a per-document file is, not as a list.
QString OutlineDraftStore::legacyFile() {
    return QDir(applicationDocumentsDirectory())
        .filePath(QStringLiteral("quirewell/outline-draft.json"));
}

// Drafts, problems and removals are matched through this key and not by the raw path, so two
// spellings mean one document only when they give the same key.
QString OutlineDraftStore::pathKey(const QString& path) {
    return PathRules::pathKey(path);
}

QString OutlineDraftStore::pathHash(const QString& path) {
    return PathRules::pathHash(path);
}

// draftName() and the pattern in readSetAsideDrafts take these names apart again, so the form made
// here and those patterns have to change together.
QString OutlineDraftStore::fileForPath(const QString& path) {
    return QDir(draftsDirectory()).filePath(PathRules::draftFileName(path));
}

} // namespace quirewell
