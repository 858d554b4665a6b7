#include "store/outline_draft_store.h"

#include "model/json_fields.h"
#include "model/run_in_background.h"
#include "model/type_error.h"
#include "store/iso_time.h"
#include "store/json_file.h"
#include "store/path_rules.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>

namespace quirewell {

namespace {

const char* const kDraftSchema = "quirewell.outlineDraft";
const char* const kCollectionSchema = "quirewell.outlineDrafts";

// The value under key when it is present and not null, else nullptr.
const Json* valueAt(const Json& map, const char* key) {
    return JsonFields(map, {}).value(key);
}

bool hasSchema(const Json& json, const char* schema) {
    const Json* value = json.is_object() ? valueAt(json, "schema") : nullptr;
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == schema;
}

// What the worker reads; drafts are made from it on the interface thread.
struct StoredFiles {
    std::vector<Json> draftFiles; // draft objects of the drafts folder, in name order
    std::optional<Json> collection;
    std::optional<Json> legacy;
    bool collectionBroken = false; // present but unreadable: left on disk
    bool legacyBroken = false;
};

struct Paths {
    QString drafts;
    QString collection;
    QString legacy;
};

Paths currentPaths() {
    return {OutlineDraftStore::draftsDirectory(), OutlineDraftStore::collectionFile(),
            OutlineDraftStore::legacyFile()};
}

// A file that is missing gives nothing; one that cannot be read or parsed sets broken.
std::optional<Json> readOptional(const QString& path, bool& broken) {
    if (!QFile::exists(path)) {
        return std::nullopt;
    }
    try {
        return JsonFile::read(path);
    } catch (const std::exception&) {
        broken = true;
        return std::nullopt;
    }
}

StoredFiles readStoredFiles(const Paths& paths) {
    StoredFiles files;
    const QDir folder(paths.drafts);
    if (folder.exists()) {
        const auto entries = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (!entry.fileName().toLower().endsWith(QStringLiteral(".json"))) {
                continue;
            }
            bool broken = false;
            auto json = readOptional(entry.filePath(), broken);
            if (json && hasSchema(*json, kDraftSchema)) {
                files.draftFiles.push_back(std::move(*json));
            }
        }
    }
    files.collection = readOptional(paths.collection, files.collectionBroken);
    files.legacy = readOptional(paths.legacy, files.legacyBroken);
    return files;
}

// Drafts in insertion order, one a path key.
class DraftMap {
public:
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
    std::vector<OutlineDraft> take() { return std::move(_drafts); }

private:
    std::vector<OutlineDraft> _drafts;
    std::unordered_map<QString, std::size_t> _index;
};

struct ReadDrafts {
    std::vector<OutlineDraft> drafts;
    bool collectionBroken = false;
    bool legacyBroken = false;
};

// The drafts of an older file, all or none: a file with one unreadable draft is left alone.
std::vector<OutlineDraft> olderFileDrafts(const Json& json, bool allowCollection, bool& broken) {
    std::vector<OutlineDraft> drafts;
    try {
        if (allowCollection && hasSchema(json, kCollectionSchema)) {
            const Json* list = valueAt(json, "drafts");
            if (list != nullptr && list->is_array()) {
                for (const Json& element : *list) {
                    if (element.is_object()) {
                        drafts.push_back(OutlineDraft::fromJson(element));
                    }
                }
            }
        } else if (hasSchema(json, kDraftSchema)) {
            drafts.push_back(OutlineDraft::fromJson(json));
        }
    } catch (const std::exception&) {
        broken = true;
        drafts.clear();
    }
    return drafts;
}

// Plain functions start the background work: see runInBackground.
QCoro::Task<StoredFiles> readStoredFilesInBackground() {
    return runInBackground([paths = currentPaths()] { return readStoredFiles(paths); });
}

QCoro::Task<> writeFiles(std::vector<std::pair<QString, std::string>> files,
                         QStringList doomed = {}) {
    return runInBackground([files = std::move(files), doomed = std::move(doomed)] {
        for (const auto& [file, text] : files) {
            JsonFile::write(file, text);
        }
        for (const QString& file : doomed) {
            if (QFile::exists(file) && !QFile::remove(file)) {
                throw std::runtime_error("cannot delete " + file.toStdString());
            }
        }
    });
}

QCoro::Task<ReadDrafts> readDrafts() {
    StoredFiles files = co_await readStoredFilesInBackground();
    DraftMap map;
    for (const Json& json : files.draftFiles) {
        try {
            map.put(OutlineDraft::fromJson(json), true);
        } catch (const std::exception&) {
            // A damaged draft must not hide the others; its file stays as it is.
        }
    }
    ReadDrafts read{{}, files.collectionBroken, files.legacyBroken};
    if (files.collection) {
        for (auto& draft : olderFileDrafts(*files.collection, true, read.collectionBroken)) {
            map.put(std::move(draft), false);
        }
    }
    if (files.legacy) {
        for (auto& draft : olderFileDrafts(*files.legacy, false, read.legacyBroken)) {
            map.put(std::move(draft), false);
        }
    }
    read.drafts = map.take();
    co_return read;
}

} // namespace

Json OutlineDraft::toJson() const {
    Json json = Json::object();
    json["schema"] = kDraftSchema;
    json["schemaVersion"] = schemaVersion;
    json["savedAt"] = IsoTime::format(savedAt).toStdString();
    Json source = Json::object();
    source["path"] = path ? Json(path->toStdString()) : Json(nullptr);
    source["pageCount"] = pageCount;
    json["sourcePdf"] = std::move(source);
    json["options"] = Json::object({{"replaceExistingOutlines", replaceExistingOutlines}});
    json["outline"] = OutlineItem::listToJson(outline);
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
    draft.schemaVersion = fields.integer("schemaVersion").value_or(1);
    const auto savedAt = fields.string("savedAt");
    draft.savedAt = savedAt ? IsoTime::parse(*savedAt) : IsoTime::epoch();
    draft.path = source.string("path");
    draft.pageCount = source.integer("pageCount").value_or(0);
    draft.replaceExistingOutlines = options.boolean("replaceExistingOutlines").value_or(true);
    if (const Json* outline = fields.value("outline")) {
        draft.outline = OutlineItem::listFromJson(*outline);
    }
    return draft;
}

QCoro::Task<std::vector<OutlineDraft>> OutlineDraftStore::loadAll() {
    co_return (co_await readDrafts()).drafts;
}

QCoro::Task<std::optional<OutlineDraft>> OutlineDraftStore::load() {
    std::vector<OutlineDraft> drafts = co_await loadAll();
    if (drafts.empty()) {
        co_return std::nullopt;
    }
    const auto newest = std::max_element(
        drafts.begin(), drafts.end(),
        [](const OutlineDraft& a, const OutlineDraft& b) { return a.savedAt < b.savedAt; });
    co_return std::move(*newest);
}

QCoro::Task<std::optional<OutlineDraft>> OutlineDraftStore::loadForPath(QString path) {
    const QString key = pathKey(path);
    std::vector<OutlineDraft> drafts = co_await loadAll();
    for (auto& draft : drafts) {
        if (draft.path && pathKey(*draft.path) == key) {
            co_return std::move(draft);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> OutlineDraftStore::save(const OutlineDraft& draft) {
    if (!draft.path) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return writeFiles({{fileForPath(*draft.path), JsonFile::pretty(draft.toJson())}});
}

QCoro::Task<> OutlineDraftStore::remove(QString path) {
    const QString key = pathKey(path);
    const ReadDrafts read = co_await readDrafts();
    // Everything is encoded before the worker starts; the kept drafts are written before any
    // older file goes, so a crash in between loses nothing.
    std::vector<std::pair<QString, std::string>> kept;
    for (const auto& draft : read.drafts) {
        if (!draft.path || pathKey(*draft.path) != key) {
            kept.emplace_back(fileForPath(*draft.path), JsonFile::pretty(draft.toJson()));
        }
    }
    QStringList doomed{fileForPath(path)};
    if (!read.collectionBroken) {
        doomed << collectionFile();
    }
    if (!read.legacyBroken) {
        doomed << legacyFile();
    }
    co_await writeFiles(std::move(kept), std::move(doomed));
}

QString OutlineDraftStore::applicationDocumentsDirectory() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? fallbackDocumentsDirectory() : documents;
}

QString OutlineDraftStore::fallbackDocumentsDirectory() {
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
    QTemporaryDir fresh(QDir::temp().filePath(QStringLiteral("quirewell-XXXXXX")));
    fresh.setAutoRemove(false);
    if (!fresh.isValid()) {
        throw std::runtime_error("cannot create a folder for drafts in " +
                                 QDir::tempPath().toStdString());
    }
    return fresh.path();
}

QString OutlineDraftStore::draftsDirectory() {
    return QDir(applicationDocumentsDirectory()).filePath(QStringLiteral("quirewell/drafts"));
}

QString OutlineDraftStore::collectionFile() {
    return QDir(applicationDocumentsDirectory())
        .filePath(QStringLiteral("quirewell/outline-drafts.json"));
}

QString OutlineDraftStore::legacyFile() {
    return QDir(applicationDocumentsDirectory())
        .filePath(QStringLiteral("quirewell/outline-draft.json"));
}

QString OutlineDraftStore::pathKey(const QString& path) {
    return PathRules::pathKey(path);
}

QString OutlineDraftStore::pathHash(const QString& path) {
    return PathRules::pathHash(path);
}

QString OutlineDraftStore::fileForPath(const QString& path) {
    return QDir(draftsDirectory()).filePath(PathRules::draftFileName(path));
}

} // namespace quirewell
