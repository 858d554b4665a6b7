#include "store/outline_draft_store.h"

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

std::string typeName(const Json& value) {
    return value.is_number_float() ? "a real number" : std::string(value.type_name());
}

// The value under key when it is present and not null, else nullptr.
const Json* valueAt(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

const Json& objectOrEmpty(const Json& map, const char* key) {
    static const Json empty = Json::object();
    const Json* value = valueAt(map, key);
    return value != nullptr && value->is_object() ? *value : empty;
}

[[noreturn]] void wrongType(const std::string& what, const char* expected, const Json& value) {
    throw TypeError("a draft's " + what + " must be " + expected + ", not " + typeName(value));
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
    return {OutlineDraftStore::_draftsDirectory(), OutlineDraftStore::_collectionFile(),
            OutlineDraftStore::_legacyFile()};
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
        const QString key = PathRules::pathKey(*draft.path);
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
        throw TypeError("a draft must be a JSON object, not " + typeName(map));
    }
    OutlineDraft draft;
    if (const Json* version = valueAt(map, "schemaVersion")) {
        if (!version->is_number_integer()) {
            wrongType("\"schemaVersion\"", "an integer", *version);
        }
        draft.schemaVersion = version->get<int>();
    }
    draft.savedAt = IsoTime::epoch();
    if (const Json* savedAt = valueAt(map, "savedAt")) {
        if (!savedAt->is_string()) {
            wrongType("\"savedAt\"", "a string", *savedAt);
        }
        draft.savedAt = IsoTime::parse(QString::fromStdString(savedAt->get<std::string>()));
    }
    const Json& source = objectOrEmpty(map, "sourcePdf");
    if (const Json* path = valueAt(source, "path")) {
        if (!path->is_string()) {
            wrongType("\"sourcePdf\" \"path\"", "a string", *path);
        }
        draft.path = QString::fromStdString(path->get<std::string>());
    }
    if (const Json* pageCount = valueAt(source, "pageCount")) {
        if (!pageCount->is_number_integer()) {
            wrongType("\"sourcePdf\" \"pageCount\"", "an integer", *pageCount);
        }
        draft.pageCount = pageCount->get<int>();
    }
    const Json& options = objectOrEmpty(map, "options");
    if (const Json* replace = valueAt(options, "replaceExistingOutlines")) {
        if (!replace->is_boolean()) {
            wrongType("\"options\" \"replaceExistingOutlines\"", "a boolean", *replace);
        }
        draft.replaceExistingOutlines = replace->get<bool>();
    }
    if (const Json* outline = valueAt(map, "outline")) {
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
    const QString key = PathRules::pathKey(path);
    std::vector<OutlineDraft> drafts = co_await loadAll();
    for (auto& draft : drafts) {
        if (draft.path && PathRules::pathKey(*draft.path) == key) {
            co_return std::move(draft);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<> OutlineDraftStore::save(const OutlineDraft& draft) {
    if (!draft.path) {
        return []() -> QCoro::Task<> { co_return; }();
    }
    return writeFiles({{_fileForPath(*draft.path), JsonFile::pretty(draft.toJson())}});
}

QCoro::Task<> OutlineDraftStore::remove(QString path) {
    const QString key = PathRules::pathKey(path);
    const ReadDrafts read = co_await readDrafts();
    // Everything is encoded before the worker starts; the kept drafts are written before any
    // older file goes, so a crash in between loses nothing.
    std::vector<std::pair<QString, std::string>> kept;
    for (const auto& draft : read.drafts) {
        if (!draft.path || PathRules::pathKey(*draft.path) != key) {
            kept.emplace_back(_fileForPath(*draft.path), JsonFile::pretty(draft.toJson()));
        }
    }
    QStringList doomed{_fileForPath(path)};
    if (!read.collectionBroken) {
        doomed << _collectionFile();
    }
    if (!read.legacyBroken) {
        doomed << _legacyFile();
    }
    co_await writeFiles(std::move(kept), std::move(doomed));
}

QString OutlineDraftStore::_applicationDocumentsDirectory() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? _fallbackDocumentsDirectory() : documents;
}

QString OutlineDraftStore::_fallbackDocumentsDirectory() {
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

QString OutlineDraftStore::_draftsDirectory() {
    return QDir(_applicationDocumentsDirectory()).filePath(QStringLiteral("quirewell/drafts"));
}

QString OutlineDraftStore::_collectionFile() {
    return QDir(_applicationDocumentsDirectory())
        .filePath(QStringLiteral("quirewell/outline-drafts.json"));
}

QString OutlineDraftStore::_legacyFile() {
    return QDir(_applicationDocumentsDirectory())
        .filePath(QStringLiteral("quirewell/outline-draft.json"));
}

QString OutlineDraftStore::_fileForPath(const QString& path) {
    return QDir(_draftsDirectory()).filePath(PathRules::draftFileName(path));
}

} // namespace quirewell
